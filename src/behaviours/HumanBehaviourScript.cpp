#include "behaviours/HumanBehaviourScript.h"

#include <cmath>
#include <string>

#include "controls/InputManager.h"
#include "data/Registry.h"
#include "game/GameManager.h"
#include "platform/audio.h"
#include "platform/fields.h"
#include "platform/physics.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {

namespace {

constexpr const char* kPauseAudio = "pauseAudio";

/// Land and the ships of either side make a crash; water, projectiles and neutral objects do not.
bool isCrashLayer(int layer) {
    const std::string name = LayerMask::layerToName(layer);
    return name == "Terrain" || name == "Friend" || name == "Enemy";
}

/// The input value, or 0 when its magnitude is within the dead zone.
float outsideDeadZone(float value, float deadZone) { return std::fabs(value) > deadZone ? value : 0.0f; }

} // namespace

void HumanBehaviourScript::start() {
    if (vehicleScript) defaultAngularDrag = vehicleScript->angularDrag();
    audioSource = getComponent<AudioSource>();
    if (audioSource) {
        // A source that never played cannot be paused: start it and hold it at once, so that a
        // crash resumes it where it stopped.
        audioSource->play();
        audioSource->pause();
    }
}

void HumanBehaviourScript::lateUpdate() {
    WaterVehicleScript* vehicle = vehicleScript.get();
    if (!vehicle || vehicle->health <= 0.0f) return;
    steer();
    pitch = outsideDeadZone(InputManager::pitch, pitchDeadZone);
    const float lever = outsideDeadZone(InputManager::thrust, thrustDeadZone);
    thrust = lever >= 0.0f ? lever : reversePower * lever;
    setEngineVolume();
    publishPose();
    fadeCrashSound();
}

void HumanBehaviourScript::steer() {
    roll = outsideDeadZone(InputManager::roll, rollDeadZone);
    // A released helm doubles the resistance to turning, so the hull stops swinging sooner.
    const float factor = roll == 0.0f ? releasedHelmDragFactor : 1.0f;
    vehicleScript->setAngularDrag(defaultAngularDrag * factor);
}

void HumanBehaviourScript::setEngineVolume() {
    if (AudioSource* engine = vehicleScript->effects.engineSound.get()) engine->volume = std::fabs(thrust);
}

void HumanBehaviourScript::publishPose() {
    Registry::playerCurrentPosition = vehicleScript->position();
    Registry::playerCurrentRotation = vehicleScript->rotation();
}

void HumanBehaviourScript::fadeCrashSound() {
    if (AudioSource* crash = audioSource.get(); crash && crash->volume > 0.0f)
        crash->volume = Mathf::lerp(crash->volume, 0.0f, crashSoundFade);
}

void HumanBehaviourScript::onCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject.get();
    if (!other || !isCrashLayer(other->layer())) return;
    AudioSource* crash = audioSource.get();
    // A new crash does not count while the last one still sounds.
    if (crash && crash->isPlaying()) return;
    if (crash) crash->unPause();
    if (!GameManager::isOnline() && vehicleScript) vehicleScript->health -= crashDamage;
    if (crash) crash->volume = 1.0f;
    invoke(kPauseAudio, crashSoundDuration);
}

void HumanBehaviourScript::pauseAudio() {
    if (AudioSource* crash = audioSource.get()) crash->pause();
}

void HumanBehaviourScript::doDeathAction() {
    GameManager::instance().doDeathAction(GameManager::DeathReason::DESTROY);
}

void HumanBehaviourScript::visitFields(FieldVisitor& v) {
    AbstractBehaviourScript::visitFields(v);
    v.field("defaultAngularDrag", defaultAngularDrag);
}

} // namespace iw
