#pragma once
// The foam a moving hull leaves on the sea and the spray thrown up at its bow: both follow the
// vehicle's speed, the spray grows in a turn, and neither shows once the hull is under water.
// Every water vehicle gets one when it is created; it builds its two emitters from the hull's size.
#include "platform/engine.h"
#include "platform/render.h"

namespace iw {

class Rigidbody;

class WakeEffect : public Component {
public:
    /// The speed (m/s) at which wake and spray are at their fullest.
    float fullSpeed = 14;
    /// Foam patches per second at full speed, and how long one floats.
    float wakeRate = 14;
    float wakeLifetime = 9;
    /// Spray drops per second at full speed; a full-rate turn (fullTurnRate) doubles it.
    float sprayRate = 40;
    float fullTurnRate = 0.35f; // rad/s
    /// Below this depth of the hull's centre there is no wake.
    float surfaceDepth = 3;

    void visitFields(FieldVisitor& v) override;
    /// Before the first frame: places the emitters at the stern and bow.
    void start() override;
    /// Every frame: emission follows speed and turn.
    void update() override;

    /// The speed along a hull's bow (forward() of `rotation`); 0 when backing or sliding sideways.
    static float headway(const Vector3& velocity, const Quaternion& rotation);

    ParticleSystem* wake() const { return _wake.get(); }
    ParticleSystem* spray() const { return _spray.get(); }

private:
    float hullLength() const;
    Ref<ParticleSystem> _wake;
    Ref<ParticleSystem> _spray;
    Ref<Rigidbody> _body;
    float _length = 0;
};

} // namespace iw
