// Conversions between the game's maths types and Bullet's; defined where Bullet is included.
#pragma once

#include "platform/core/math.h"

class btQuaternion;
class btTransform;
class btVector3;

namespace destruct::physics {

btVector3 toBt(Vec3 v);
btQuaternion toBt(Quat q);
btTransform toBt(Vec3 position, Quat rotation);
Vec3 fromBt(const btVector3& v);
Quat fromBt(const btQuaternion& q);

} // namespace destruct::physics
