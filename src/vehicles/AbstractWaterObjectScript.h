#pragma once
// The base of everything that moves in the water (vehicles and torpedoes): health, the behaviour
// that drives the object, cached transform and rigid body, and the visual and audio parts.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace iw {

class AbstractBehaviourScript;
class Rigidbody;

class AbstractWaterObjectScript : public Component {
public:
    /// The propeller bubbles and animations, the floating label with its health bar and flag, the
    /// engine sound and the explosion of a neutral ship; all set in the template.
    struct Effects {
        // What every frame reads first (see the owner's hot fields).
        Ref<AudioSource> engineSound;
        std::vector<Ref<ParticleSystem>> bubbles;
        std::vector<Ref<Animator>> helixes;
        /// Wake trail point (not read).
        Ref<Transform> backTrail;
        Ref<GameObject> teamLable;
        Ref<Slider> slider;
        Ref<Image> sliderFill;
        Ref<Image> teamLabelFlag;
        /// The first bubble emitter's particle limit, taken when the vehicle is created.
        int maxBubbleCount = 0;
        Ref<GameObject> explosion;

        void visitFields(FieldVisitor& v);
        /// Remembers the first bubble emitter's particle limit.
        void prepareEffects();
        /// Ties the bubbles and propellers to the engine order: bubble size follows it, propellers
        /// spin at |4 × speed| astern and |1.7 × speed| ahead; the engine sound's volume is |speed|
        /// and its pitch rises from idle with |speed|. Inline: every vehicle sets them every frame.
        void setMotionEffects(float speed) {
            setPropellers(speed);
            setEngineSound(speed);
        }
        /// The bubbles and propellers of setMotionEffects.
        void setPropellers(float speed) {
            for (auto& emitter : bubbles)
                if (emitter) emitter->startSize = speed;
            const float spin =
                speed < 0.0f ? std::fabs(asternSpinFactor * speed) : std::fabs(aheadSpinFactor * speed);
            for (auto& helix : helixes)
                if (helix) helix->speed = spin;
        }
        /// The engine sound of setMotionEffects.
        void setEngineSound(float speed) {
            // The engine is heard as it works: louder and higher with the order, ahead or astern.
            if (AudioSource* engine = engineSound.get()) {
                engine->volume = std::fabs(speed);
                engine->pitch = engineIdlePitch + engineFullPitchRise * std::fabs(speed);
            }
        }

        static constexpr float asternSpinFactor = 4.0f;
        static constexpr float aheadSpinFactor = 1.7f;
        static constexpr float engineIdlePitch = 0.7f;
        static constexpr float engineFullPitchRise = 0.6f;
    };

    /// Hit points; the object is destroyed at 0 or below, and the health bar shows health / 100.
    float health = fullHealth;

protected:
    // What every frame or physics step reads with health sits next to it, right after the
    // component's own fields: the order the bubbles and propellers were last set to (see
    // followEngineOrder), the rigid body, then the behaviour and the effects' hot part.
    bool _propellersSet = false;
    float _propellerOrder = 0.0f;
    Ref<Rigidbody> _rigidbody;

public:
    /// The behaviour driving this object; null until one is created.
    Ref<AbstractBehaviourScript> behaviourScript;
    Effects effects;

    static constexpr float fullHealth = 100.0f;

    void visitFields(FieldVisitor& v) override;

    /// When created (content fields bound): caches the transform and rigid body and prepares the
    /// effects. Subclasses call this first.
    void awake() override;

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    Vector3 position() const;
    Quaternion rotation() const;
    /// The magnitude of the rigid body's velocity (0 without one).
    float velocity() const;
    float angularDrag() const;
    void setAngularDrag(float value);

    bool isEnemy() const;
    bool isFriend() const;
    bool isPlayer() const;

    /// The rigid body cached when the component was created (null when there is none).
    Rigidbody* rigidbody() const { return _rigidbody.get(); }
    Transform* cachedTransform() const { return _transform.get(); }

protected:
    /// Every frame: the motion effects follow the engine order `speed`. The bubbles and propellers
    /// only when it differs (to the bit) from the order they were last set to, since nothing else
    /// sets them; the engine sound every frame, since the player's behaviour sets its volume too.
    /// (Inlined: every vehicle follows its order every frame.)
    [[gnu::always_inline]] void followEngineOrder(float speed) {
        if (!_propellersSet || !sameBits(speed, _propellerOrder)) {
            effects.setPropellers(speed);
            _propellerOrder = speed;
            _propellersSet = true;
        }
        effects.setEngineSound(speed);
    }

    Ref<Transform> _transform;

private:
    static bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

} // namespace iw
