#pragma once
// The behaviour of the player's own vehicle: it copies the touch controls into the control orders
// through dead zones, steadies the heading when the helm is let go, keeps the engine sound in step
// with the throttle, publishes the player's pose for the rest of the game, charges a small damage
// with a crash sound when the hull rams land or another ship, and turns the vehicle's destruction
// into the player's defeat.
#include "behaviours/AbstractBehaviourScript.h"
#include "platform/engine.h"

namespace iw {

class AudioSource;
struct Collision;

class HumanBehaviourScript : public AbstractBehaviourScript {
public:
    /// The rigid body's angular drag as it was before the first frame.
    float defaultAngularDrag = 0.0f;
    /// The crash sound: the audio source on the vehicle's own object; null when the template has none.
    Ref<AudioSource> audioSource;

    /// Engine hook, once before the first frame: remembers the angular drag and puts the crash
    /// sound into its paused state (later crashes resume it rather than restart it).
    void start() override;
    /// Engine hook, every frame after all updates: writes the control orders from the input pass,
    /// sets the angular drag and the engine volume, publishes the pose in Registry and fades the
    /// crash sound. Does nothing once the vehicle's health is gone.
    void lateUpdate() override;
    /// Engine hook, after the physics step in which the hull touched another collider: a crash
    /// against land, a friend or an enemy sounds and (offline) costs crashDamage health.
    void onCollisionEnter(const Collision& collision) override;
    /// Called by the vehicle core when the vehicle is destroyed: the player loses. The behaviour
    /// stays on the vehicle.
    void doDeathAction() override;
    /// Target of the timed call "pauseAudio": pauses the crash sound.
    void pauseAudio();

    void visitFields(FieldVisitor& v) override;

    /// Input magnitudes at or below these count as released.
    static constexpr float rollDeadZone = 0.1f;
    static constexpr float pitchDeadZone = 0.25f;
    static constexpr float thrustDeadZone = 0.1f;
    /// Astern the engine runs at this share of the lever's value.
    static constexpr float reversePower = 0.5f;
    /// The angular drag while the helm is released, as a multiple of the default.
    static constexpr float releasedHelmDragFactor = 2.0f;
    /// Health a crash costs offline.
    static constexpr float crashDamage = 3.0f;
    /// Seconds after a crash until its sound is paused.
    static constexpr float crashSoundDuration = 4.0f;
    /// Share of the crash sound's volume it loses each frame.
    static constexpr float crashSoundFade = 0.01f;

private:
    void steer();
    void setEngineVolume();
    void publishPose();
    void fadeCrashSound();
};

} // namespace iw
