#pragma once
// The physics backend on Bullet. Install it in a world with
//   world.setPhysics(makeBulletPhysics());
// before its objects are created (objects created earlier join at the first step).
#include <memory>

#include "engine/PhysicsBackend.h"

namespace iw {

/// A new, empty physics world on Bullet. Also registers the physics component types for content.
std::unique_ptr<PhysicsBackend> makeBulletPhysics();

} // namespace iw
