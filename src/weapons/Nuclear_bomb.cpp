/*
 * Drives the blast from its own clock: start() zeroes the clock and the growth value, then each
 * update() scales the shock wave and its base, moves the clock on and reads the light curves at
 * the new point. NukeDuration stretches the curves, while the fixed lifeEnd decides when the
 * object goes. Null references are skipped, so a blast without a light or a base still runs and
 * ends.
 */
#include "weapons/Nuclear_bomb.h"

#include "data/QualityManager.h"
#include "platform/render.h"
#include "platform/time.h"

namespace iw {

void Nuclear_bomb::visitFields(FieldVisitor& v) {
    v.field("NukeDuration", NukeDuration);
    v.field("CurrentDuration", CurrentDuration);
    v.field("SizeCurve", SizeCurve);
    v.field("SizeCurve_multiply", SizeCurve_multiply);
    v.field("LightRadius", LightRadius);
    v.field("LightRadius_curve", LightRadius_curve);
    v.field("LightPower", LightPower);
    v.field("LightPower_curve", LightPower_curve);
    v.field("FinalCurveVaue", FinalCurveVaue);
    v.field("finalShockWaveSize", finalShockWaveSize);
    v.field("sizeSpeed", sizeSpeed);
    v.field("finalShockSizeF", finalShockSizeF);
    v.field("ShockWaveTransform", ShockWaveTransform);
    v.field("BaseTransform", BaseTransform);
    v.field("BlastLight", BlastLight);
    v.field("blowPart", blowPart);
    v.field("BlowLight", BlowLight);
    v.field("Mushrom", Mushrom);
    v.field("Emmis_mush", Emmis_mush);
    v.field("Emmis_steam", Emmis_steam);
    v.field("Mat_SizeCurve", Mat_SizeCurve);
    v.field("_mat_SizeCurve_multiply", _mat_SizeCurve_multiply);
}

void Nuclear_bomb::start() {
    CurrentDuration = 0.0f;
    finalShockSizeF = 0.0f;
    finalShockWaveSize = Vec3::zero;
    const QualityManager::QualityMode mode = QualityManager::currentMode();
    if (mode == QualityManager::QualityMode::LOW || mode == QualityManager::QualityMode::NORMAL) {
        // Switches off the lights' objects only; update() goes on writing intensity and range to
        // BlastLight.
        if (Light* light = BlastLight.get()) light->gameObject()->setActive(false);
        if (Light* light = BlowLight.get()) light->gameObject()->setActive(false);
    }
}

void Nuclear_bomb::update() {
    const float dt = Time::deltaTime();
    // With sizeSpeed 1, both factors are about 10 after 10 s, so the wave's scale is about 100 and
    // the base's 30. The clock moves on further down, so the first frame gives scale 0.
    finalShockSizeF += dt * sizeSpeed;
    const float s = CurrentDuration * finalShockSizeF; // grows with the square of the elapsed time
    finalShockWaveSize = Vector3(s, s, s);
    if (Transform* wave = ShockWaveTransform.get()) wave->setLocalScale(finalShockWaveSize);
    if (Transform* base = BaseTransform.get()) base->setLocalScale(baseShare * finalShockWaveSize);
    CurrentDuration += dt;
    // 10 s of 40 gives 0.25; the clamp holds the value at 1 if NukeDuration is shorter than
    // lifeEnd.
    FinalCurveVaue = Mathf::clamp01(CurrentDuration / NukeDuration);
    if (Light* light = BlastLight.get()) {
        light->intensity = LightPower * LightPower_curve(FinalCurveVaue);
        light->range = Mathf::lerp(LightRadius, 0.0f, LightRadius_curve(FinalCurveVaue));
    }
    if (CurrentDuration > lifeEnd) Object::destroy(gameObject());
}

} // namespace iw
