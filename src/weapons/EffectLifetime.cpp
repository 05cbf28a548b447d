/*
 * Fades a light from the intensity captured in onEnable, while a separate timed call removes the
 * whole object.
 */
#include "weapons/EffectLifetime.h"

#include "platform/math.h"
#include "platform/render.h"
#include "platform/time.h"

namespace iw {

void EffectLifetime::visitFields(FieldVisitor& v) {
    v.field("lifeTime", lifeTime);
    v.field("flash", flash);
    v.field("flashDuration", flashDuration);
}

void EffectLifetime::onEnable() {
    _age = 0.0f;
    if (Light* light = flash.get()) _flashIntensity = light->intensity;
    invoke("doDestroy", lifeTime);
}

void EffectLifetime::update() {
    _age += Time::deltaTime();
    Light* light = flash.get();
    if (!light) return;
    // With a duration of 0.4, an age of 0.1 leaves 0.75 of the intensity; a zero duration skips
    // the division and darkens the light at the first update.
    const float left = flashDuration > 0.0f ? 1.0f - Mathf::clamp01(_age / flashDuration) : 0.0f;
    light->intensity = _flashIntensity * left;
    if (left <= 0.0f && light->enabled()) light->setEnabled(false);
}

void EffectLifetime::doDestroy() {
    if (gameObject()->isAlive()) Object::destroy(gameObject());
}

} // namespace iw
