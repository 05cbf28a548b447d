#pragma once
// The nuclear blast a rocket releases: the shock wave and its base grow with the square of the
// elapsed time, the blast light fades along its curves, and the effect removes itself after 40 s.
// The dynamic blast lights are left out on the low and normal quality modes.
#include "platform/curve.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/math.h"

namespace iw {

class Light;
class ParticleSystem;
class MeshRenderer;

class Nuclear_bomb : public Component {
public:
    float NukeDuration = 40.0f;
    float CurrentDuration = 0.0f;
    Curve SizeCurve;                 // not read
    float SizeCurve_multiply = 1.0f; // not read
    float LightRadius = 2048.0f;
    /// Over the blast's life (0..1): how far the light's range has shrunk towards nothing.
    Curve LightRadius_curve;
    float LightPower = 64.0f;
    /// Over the blast's life (0..1): the share of LightPower the blast light shines with.
    Curve LightPower_curve;
    float FinalCurveVaue = 0.0f;
    Vector3 finalShockWaveSize{0, 0, 0};
    float sizeSpeed = 1.0f;
    float finalShockSizeF = 0.0f;
    Ref<Transform> ShockWaveTransform;
    Ref<Transform> BaseTransform;
    Ref<Light> BlastLight;
    Ref<ParticleSystem> blowPart; // not read
    Ref<Light> BlowLight;
    Ref<MeshRenderer> Mushrom; // not read
    float Emmis_mush = 0.0f;   // not read
    float Emmis_steam = 0.0f;  // not read
    Curve Mat_SizeCurve;       // not read
    float _mat_SizeCurve_multiply = 0.0f; // not read

    void visitFields(FieldVisitor& v) override;
    /// Before the first frame: starts from nothing; no blast lights on the weaker quality modes.
    void start() override;
    /// Grows the shock wave and its base, fades the blast light, ends the effect after 40 s.
    void update() override;

    static constexpr float baseShare = 0.3f;
    static constexpr float lifeEnd = 40.0f;
};

} // namespace iw
