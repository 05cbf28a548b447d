/*
 * Copies vectors, rotations and poses between the two libraries component by component, with no
 * change of axes or scale.
 */
#pragma once
// Conversions between the game's math types and Bullet's.
#include <btBulletDynamicsCommon.h>

#include "platform/math.h"

namespace iw {

inline btVector3 toBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 toGlm(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
// The scalar goes first here but last in btQuaternion: identity (0, 0, 0, 1) becomes (1, 0, 0, 0).
inline Quaternion toGlm(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vector3& position, const Quaternion& rotation) {
    return btTransform(toBt(rotation), toBt(position));
}

} // namespace iw
