/*
 * Swaps fog, sunlight, water surfaces and sound when the object's height crosses changeHeight, and
 * keeps adjusting fog and sun while it is below. awake and start gather the above-water values
 * first, because lateUpdate later writes under-water values over the same light and global fog
 * settings. checkedIfAboveWater holds the side last applied, so the full switch runs once per
 * crossing, while applyDepth runs in each frame spent below.
 */
#include "vehicles/SubmergedEffect.h"

#include <cmath>

#include "platform/fields.h"
#include "services/SoundEffects.h"

namespace iw {

namespace {
// Stays silent when there is no SoundEffects instance or the clip is null, so either splash may be
// left unset.
void playSplash(const AudioClip* clip) {
    if (SoundEffects* effects = SoundEffects::instance.get(); effects && clip) effects->playSound(clip, 1.0f);
}
} // namespace

void SubmergedEffect::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("waterBody", waterBody);
    v.field("waterBodyUnder", waterBodyUnder);
    v.field("WaterParticles", WaterParticles);
    v.field("Caustics", Caustics);
    v.field("underWaterFogMode", underWaterFogMode);
    v.field("underWaterFogColor", underWaterFogColor);
    v.field("underWaterVisibility", underWaterVisibility);
    v.field("underWaterMinVisibility", underWaterMinVisibility);
    v.field("underWaterSunColor", underWaterSunColor);
    v.field("aboveWaterFogMode", aboveWaterFogMode);
    v.field("aboveWaterFogColor", aboveWaterFogColor);
    v.field("aboveWaterVisibility", aboveWaterVisibility);
    v.field("aboveWaterSunColor", aboveWaterSunColor);
    v.field("enterWaterAudio", enterWaterAudio);
    v.field("exitWaterAudio", exitWaterAudio);
    v.field("sunNormalIntensity", sunNormalIntensity);
    v.field("sun", sun);
    v.field("sunUnderWaterMinIntensity", sunUnderWaterMinIntensity);
    v.field("sunUnderWaterMaxIntensity", sunUnderWaterMaxIntensity);
    v.field("checkedIfAboveWater", checkedIfAboveWater);
    v.field("changeHeight", changeHeight);
    v.field("aboveWaterFogFromScene", aboveWaterFogFromScene);
}

void SubmergedEffect::awake() {
    // Our particle systems have no separate emission switch: the specks are placed by
    // WaterParticles and shown while the system plays, so there is nothing to enable here.
    checkedIfAboveWater = false;
    // A sun already set in the fields wins; the lookup only fills an empty reference.
    if (!sun.get()) sun = Light::sun();
    if (Light* light = sun.get()) {
        // Read before applyLook touches the light, since these are the values that surfacing
        // restores.
        sunNormalIntensity = light->intensity;
        aboveWaterSunColor = light->color;
    }
}

void SubmergedEffect::start() {
    if (!aboveWaterFogFromScene) return;
    aboveWaterFogMode = RenderSettings::fog;
    aboveWaterFogColor = RenderSettings::fogColor;
    aboveWaterVisibility = {RenderSettings::fogStartDistance, RenderSettings::fogEndDistance};
}

void SubmergedEffect::lateUpdate() {
    const float y = transform()->position().y;
    // A height equal to changeHeight counts as above: with the default 0.2, a viewer at 0.2 is
    // above and one at 0.19 is below.
    if (y >= changeHeight) {
        if (!checkedIfAboveWater) {
            checkedIfAboveWater = true;
            applyAboveWaterLook();
        }
        return;
    }
    if (checkedIfAboveWater) {
        checkedIfAboveWater = false;
        applyUnderWaterLook();
    }
    // Depth is measured from height 0, not from changeHeight, so y = -30 gives a depth of 30.
    applyDepth(std::fabs(y));
}

void SubmergedEffect::applyAboveWaterLook() {
    applyLook(false);
    // Clearing leaves the system empty, which is what makes WaterParticles place a new cloud
    // around the viewer once it plays again.
    if (ParticleSystem* specks = WaterParticles.get(); specks && specks->isPlaying()) {
        specks->stop();
        specks->clear();
    }
}

void SubmergedEffect::applyUnderWaterLook() {
    applyLook(true);
    if (ParticleSystem* specks = WaterParticles.get(); specks && !specks->isPlaying()) specks->play();
}

void SubmergedEffect::applyLook(bool underWater) {
    if (GameObject* o = waterBody.get()) o->setActive(!underWater);
    if (GameObject* o = waterBodyUnder.get()) o->setActive(underWater);
    playSplash(underWater ? enterWaterAudio : exitWaterAudio);
    const Vector2& visibility = underWater ? underWaterVisibility : aboveWaterVisibility;
    RenderSettings::fog = underWater ? underWaterFogMode : aboveWaterFogMode;
    RenderSettings::fogColor = underWater ? underWaterFogColor : aboveWaterFogColor;
    RenderSettings::fogStartDistance = visibility.x;
    RenderSettings::fogEndDistance = visibility.y;
    if (Light* light = sun.get()) {
        light->intensity = underWater ? sunUnderWaterMaxIntensity : sunNormalIntensity;
        light->color = underWater ? underWaterSunColor : aboveWaterSunColor;
    }
}

void SubmergedEffect::applyDepth(float depth) {
    const float v = underWaterVisibility.y;
    // The fog end shrinks linearly with depth: with an end of 60 and a minimum of 10, a depth of
    // 50 gives 60 - 50 * 50 / 100 = 35.
    RenderSettings::fogEndDistance = v - (v - underWaterMinVisibility) * depth / fullDepth;
    // Shallower than dimmingDepth the light is left as it is. At 5 the formula takes off 5/100 of
    // the span, so a maximum of 1 and a minimum of 0.2 give 0.96.
    if (depth >= dimmingDepth)
        if (Light* light = sun.get())
            light->intensity = sunUnderWaterMaxIntensity -
                               (sunUnderWaterMaxIntensity - sunUnderWaterMinIntensity) * depth / fullDepth;
}

} // namespace iw
