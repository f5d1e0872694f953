// What the physics world hands to game code: one side's view of a contact, and a raycast hit.
#pragma once

#include "platform/core/math.h"

namespace destruct {

class Collider;
class Entity;
class Rigidbody;

/// A contact that began, as one side sees it. Every pointer names the OTHER side; valid during the call.
struct Collision {
    Collider* collider = nullptr;   ///< the other collider
    Rigidbody* rigidbody = nullptr; ///< the other body; null when the other side is static
    Entity* entity = nullptr;       ///< the other body's entity, or the other collider's when it has no body
    Vec3 impulse{};                 ///< N s: total normal impulse of the step, as pushed onto this side
    Vec3 relativeVelocity{};        ///< m/s: other side's velocity minus this side's, before the step
    Vec3 point{};                   ///< world point in the middle of the contact points
};

/// One raycast hit; pointers valid until the end of the frame.
struct RaycastHit {
    Entity* entity = nullptr; ///< the entity of the collider hit
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; ///< the body that collider moves with; null for static colliders
    Vec3 point{};                   ///< world point hit
    Vec3 normal{};                  ///< unit surface normal at the point, in world space
    float distance = 0;             ///< metres from the ray origin
};

} // namespace destruct
