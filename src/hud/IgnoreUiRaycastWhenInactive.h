#pragma once
// Lets the interface's hit tests pass through its object while that object is inactive.
#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class Camera;

class IgnoreUiRaycastWhenInactive : public Component {
public:
    /// The hit-test query: true (the object takes the hit) exactly when it is active in the scene.
    bool isRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const;
};

} // namespace iw
