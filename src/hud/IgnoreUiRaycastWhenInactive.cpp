/*
 * Answers hit tests from the object's active state alone; point and camera are ignored.
 */
#include "hud/IgnoreUiRaycastWhenInactive.h"

namespace iw {

bool IgnoreUiRaycastWhenInactive::isRaycastLocationValid(const Vector2&, const Camera*) const {
    return gameObject()->activeInHierarchy();
}

} // namespace iw
