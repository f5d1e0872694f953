// Conversions between the game's maths types and Bullet's.
#include "platform/physics/internal/bullet_convert.h"

#include <LinearMath/btTransform.h>

namespace destruct::physics {

// Copies vectors and quaternions component by component in both directions, without changing axes
// or units. Quaternions keep w last, and the transform takes rotation before position, the reverse
// of toBt's own parameters.
btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
btTransform toBt(Vec3 position, Quat rotation) {
    return btTransform(toBt(rotation), toBt(position));
}
Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quat fromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

} // namespace destruct::physics
