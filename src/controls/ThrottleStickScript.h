#pragma once
// The engine lever: a finger that begins on the lever's strip moves the handle up and down its
// travel and sets the thrust. The lever is not spring-loaded: let go, it stays where it was.
#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class ThrottleStickScript : public Component {
public:
    /// The input record the lever reads: the name of its background strip.
    static constexpr const char* recordName = "ThrottleBack";

    bool activated = false;
    /// The handle's world position before the first frame: the neutral point.
    Vector3 startPosition{0, 0, 0};
    /// Travel above and below the neutral point (UI-plane units).
    float maxDistance = 0.13f;
    Ref<Transform> thisTransform;

    /// Content field: maxDistance.
    void visitFields(FieldVisitor& v) override;
    /// Before the first frame: takes its transform and the neutral point.
    void start() override;
    /// Every frame, after the input pass: follows a finger that began on the strip.
    void update() override;
    /// Moves the handle to the finger's UI-plane height `newPosition` (limited to the travel) and
    /// sets InputManager::thrust: +1 at the top, 0 at the neutral point, −1 at the bottom.
    void setThrottle(float newPosition);
};

} // namespace iw
