// WorldState queries: raycasts with layer masks, trigger choice and compound children told apart.
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/world_state.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace destruct::physics {
namespace {

// Rays "without limit" stop here, well past any map.
constexpr float kLongestRay = 1e5f;

// One accepted ray hit. The fraction runs from 0 at the ray's start to 1 at its end after the
// length cap, and the normal is already in world space.
struct Hit {
    ColliderRecord* collider;
    float fraction;
    btVector3 normal;
};

// With all_ set, m_closestHitFraction keeps its starting value, so hits collects whatever passes
// accepts. Otherwise each accepted hit shortens the ray and hits holds one entry at most.
class RayFilter : public btCollisionWorld::RayResultCallback {
  public:
    RayFilter(const WorldState& w, uint32_t mask, bool triggers, bool all)
        : world_(w), mask_(mask), triggers_(triggers), all_(all) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* ref = static_cast<const ObjectRef*>(o->getUserPointer());
        return ref && ref->solid && (triggers_ || ref->kind != ObjectKind::Trigger);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound, Bullet puts the child's index in m_triangleIndex. For a mesh it is a
        // real triangle index, which does no harm because colliderOf looks at the solo collider
        // first.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = world_.colliderOf(r.m_collisionObject, child);
        // Returning the fraction unchanged leaves the ray at full length, so a collider behind a
        // rejected one is still found.
        if (!accepts(c)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        if (all_) {
            hits.push_back({c, r.m_hitFraction, n});
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        hits.assign(1, {c, r.m_hitFraction, n});
        return r.m_hitFraction;
    }

    std::vector<Hit> hits;

  private:
    bool accepts(const ColliderRecord* c) const {
        // A collider removed during a step in flight has a null component while its Bullet object
        // is still there to be hit.
        if (!c || !c->collider || c->parked) return false;
        const Collider& col = *c->collider;
        if (col.destroying() || !col.isActiveAndEnabled()) return false;
        if (col.isTrigger && !triggers_) return false;
        // Layer 3 is accepted when bit 3 of the mask (value 8) is set. Masking with 31 keeps the
        // shift within the 32 bits.
        return (mask_ >> (col.entity().layer() & 31)) & 1u;
    }

    const WorldState& world_;
    uint32_t mask_;
    bool triggers_;
    bool all_;
};

} // namespace

std::vector<RaycastHit> WorldState::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                            uint32_t layerMask, bool hitTriggers, bool all) {
    std::vector<RaycastHit> out;
    Vec3 dir = direction.normalized();
    // Written as a negated test so that a NaN distance is refused along with zero and negative
    // ones.
    if (dir == Vec3{} || !(maxDistance > 0)) return out;
    // Queries see what code changed since the last step: new, moved, resized or disabled colliders.
    // Not while a step is in flight: the sync would push those changes into the middle of the step.
    if (!flight.active) sync();
    float length = std::min(maxDistance, kLongestRay);
    btVector3 from = toBt(origin), to = toBt(origin + dir * length);
    RayFilter filter(*this, layerMask, hitTriggers, all);
    world->rayTest(from, to, filter);
    // Bullet reports hits in the order it visits objects, not by distance.
    std::stable_sort(filter.hits.begin(), filter.hits.end(),
                     [](const Hit& a, const Hit& b) { return a.fraction < b.fraction; });
    for (const Hit& h : filter.hits) {
        RaycastHit hit;
        hit.collider = h.collider->collider;
        hit.entity = &hit.collider->entity();
        // A solid part of a body is reached through compoundOf, a trigger carried by one through
        // ridesOn. With neither, or when the body's component left during a flight, the hit
        // reports no rigidbody.
        BodyRecord* b = h.collider->compoundOf ? h.collider->compoundOf : h.collider->ridesOn;
        hit.rigidbody = b ? b->body : nullptr;
        // The fraction is of the capped length: 0.25 on a ray of 20 gives a distance of 5.
        hit.point = origin + dir * (h.fraction * length);
        hit.normal = fromBt(h.normal).normalized();
        hit.distance = h.fraction * length;
        out.push_back(hit);
    }
    return out;
}

} // namespace destruct::physics
