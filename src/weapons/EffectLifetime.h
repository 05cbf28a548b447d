#pragma once
// A one-off effect (explosion, splash, muzzle smoke, launch flash): it removes its object after
// `lifeTime` seconds, and fades its flash light out over `flashDuration`.
#include "platform/engine.h"
#include "platform/fields.h"

namespace iw {

class Light;

class EffectLifetime : public Component {
public:
    float lifeTime = 3.0f;
    /// Optional light that flashes at its template intensity and fades to nothing.
    Ref<Light> flash;
    float flashDuration = 0.4f;

    void visitFields(FieldVisitor& v) override;
    /// Schedules doDestroy and takes the flash's full intensity.
    void onEnable() override;
    /// Fades the flash.
    void update() override;
    /// Timed call "doDestroy".
    void doDestroy();

private:
    float _age = 0.0f;
    float _flashIntensity = 0.0f;
};

} // namespace iw
