#pragma once
// Switches the scene between its above-water and under-water look when the viewer (the object
// carrying this, normally the game camera) crosses the surface: which water surface shows, fog,
// sunlight, the floating specks and a splash; under water the view darkens and shortens with depth.
#include <string>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "platform/render.h"

namespace iw {

class SubmergedEffect : public Component {
public:
    /// The water surface seen from above, and the one seen from below.
    Ref<GameObject> waterBody;
    Ref<GameObject> waterBodyUnder;
    /// The under-water floating specks.
    Ref<ParticleSystem> WaterParticles;
    /// Not read.
    Ref<GameObject> Caustics;
    bool underWaterFogMode = true;
    Color underWaterFogColor = Color::white();
    /// Fog start (x) and end (y) under water.
    Vector2 underWaterVisibility{0, 0};
    /// The fog end reached 100 units down.
    float underWaterMinVisibility = 0;
    Color underWaterSunColor = Color::white();
    bool aboveWaterFogMode = false;
    Color aboveWaterFogColor = Color::white();
    Vector2 aboveWaterVisibility{0, 0};
    /// Taken from the sun when created.
    Color aboveWaterSunColor = Color::white();
    /// Splash clips on going under and coming up.
    const AudioClip* enterWaterAudio = nullptr;
    const AudioClip* exitWaterAudio = nullptr;
    /// Taken from the sun when created.
    float sunNormalIntensity = 1;
    Ref<Light> sun;
    float sunUnderWaterMinIntensity = 0;
    float sunUnderWaterMaxIntensity = 0;
    bool checkedIfAboveWater = false;
    float changeHeight = 0.2f;
    /// One template serves scenes with different air: when set, the above-water fog is the scene's
    /// own, read before the first frame, instead of the three above-water fog fields.
    bool aboveWaterFogFromScene = false;

    /// The depth at which the under-water fog end reaches underWaterMinVisibility and the sun its
    /// minimum, and the depth from which the sun dims.
    static constexpr float fullDepth = 100.0f;
    static constexpr float dimmingDepth = 5.0f;

    void visitFields(FieldVisitor& v) override;
    /// When created: the specks may play, the above-water look is not marked, the sun's intensity and
    /// colour are remembered.
    void awake() override;
    /// Before the first frame: takes the scene's fog when aboveWaterFogFromScene is set.
    void start() override;
    /// Every frame, after the cameras have moved: switches the look on a crossing and, under water,
    /// sets the fog end and the sun by depth.
    void lateUpdate() override;

private:
    void applyAboveWaterLook();
    void applyUnderWaterLook();
    /// The water bodies, splash, fog and sun of one side of the surface.
    void applyLook(bool underWater);
    void applyDepth(float depth);
};

} // namespace iw
