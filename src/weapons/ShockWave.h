#pragma once
// The blast's shock-wave volume: a trigger that grows with the blast and sounds when it sweeps
// over the player's vehicle.
#include "platform/engine.h"
#include "platform/fields.h"

namespace iw {

class AudioSource;

class ShockWave : public Component {
public:
    Ref<AudioSource> shockwaveSound;

    void visitFields(FieldVisitor& v) override;
    void onTriggerEnter(Collider* other) override;
};

} // namespace iw
