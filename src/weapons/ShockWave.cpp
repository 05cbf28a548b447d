/*
 * Plays the wave's sound whenever a collider on the "Player" layer enters the trigger; other
 * layers and a missing sound source are passed over.
 */
#include "weapons/ShockWave.h"

#include "platform/audio.h"
#include "platform/physics.h"

namespace iw {

void ShockWave::visitFields(FieldVisitor& v) { v.field("shockwaveSound", shockwaveSound); }

void ShockWave::onTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()) return;
    if (LayerMask::layerToName(other->gameObject()->layer()) != "Player") return;
    if (AudioSource* sound = shockwaveSound.get()) sound->play();
}

} // namespace iw
