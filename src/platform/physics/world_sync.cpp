// WorldState sync, collider side: each collider becomes a compound child, a static object or a trigger.
#include "platform/physics/collider.h"
#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/world_state.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace destruct::physics {
namespace {

// Brings the physics side into line with the scene: colliders first, then bodies, then joints. For
// each collider that changed, syncCollider() finds the owning body, rebuilds the shape if needed,
// and either lists the record among the body's compound members or gives it a collision object of
// its own. Member changes only raise the body's shapeDirty flag, which is why bodies are synced
// after colliders. A record sits in a body's members or its triggers, not both, and compoundOf or
// ridesOn points back to that body.
template <class T> void eraseValue(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

/// Pose of a collider's entity in its body's frame, from the local poses in between (no round trip
/// through world space, so an unmoved child reads exactly the same every time).
void poseInBody(const Entity& colliderEntity, const Entity& bodyEntity, Vec3& p, Quat& q) {
    p = {};
    q = Quat::identity();
    // Each step applies one entity's local pose to the point found so far. A child at (1,0,0)
    // under an unrotated parent at (0,1,0) with scale 2 gives (2,1,0).
    for (const Entity* e = &colliderEntity; e && e != &bodyEntity; e = e->transform().parent()) {
        const Transform& t = e->transform();
        p = t.localPosition() + t.localRotation() * scale(t.localScale(), p);
        q = t.localRotation() * q;
    }
    // The walk stops short of the body, whose own scale still stretches the offset: with scale 2,
    // (2,1,0) becomes (4,2,0).
    p = scale(bodyEntity.transform().lossyScale(), p);
}

} // namespace

void WorldState::sync() {
    // Records of components removed in flight are still named by the changes waiting for that step.
    // A chunk still points at the members it lost, whose records compaction frees.
    splitPending();
    if (compactPending && deferred.empty()) compact();
    // A sync leaves every record's stamp at its transform's world stamp; while no transform has been
    // touched since, none can differ, and the walks up each record's parents are skipped.
    posesMoved = Transform::newestStamp() != stampsSynced;
    for (size_t i = 0; i < colliders.size(); ++i)
        if (!colliders[i]->dead) syncCollider(*colliders[i]);
    for (size_t i = 0; i < bodies.size(); ++i)
        if (!bodies[i]->dead) syncBody(*bodies[i]);
    splitPending();
    if (chunking && (formDue || formedAt != steps)) {
        formedAt = steps;
        formChunks();
    }
    syncJoints();
    retired.clear();
    stampsSynced = Transform::newestStamp();
}

// The nearest usable body wins, starting at the collider's own entity. Parked or dying bodies are
// passed over, so the collider falls to the next body above, or to none.
BodyRecord* WorldState::ownerOf(const Collider& c) const {
    for (const Entity* e = &c.entity(); e; e = e->transform().parent())
        for (const auto& comp : e->components())
            if (auto* rb = dynamic_cast<const Rigidbody*>(comp.get()))
                if (rb->record_ && !rb->record_->parked && !rb->destroying()) return rb->record_;
    return nullptr;
}

void WorldState::syncCollider(ColliderRecord& r) {
    if (r.parked || !r.collider) return;
    Collider& c = *r.collider;
    if (c.destroying() || c.entity().destroying()) return parkCollider(r);
    const Transform& t = c.transform();
    uint64_t ws = posesMoved || r.dirty ? t.worldStamp() : r.stamp;
    int layer = c.entity().layer();
    // The owner is not compared here, so a change of owner alone gets past this exit only through
    // dirty or a new stamp.
    if (!r.dirty && ws == r.stamp && c.isTrigger == r.trigger && layer == r.ref.layer && c.matches(r.shape))
        return;

    BodyRecord* owner = ownerOf(c);
    bool forBody = owner != nullptr;
    Vec3 s = t.lossyScale();
    bool rebuilt =
        r.stamp == kNeverSynced || !c.matches(r.shape) || !(s == r.scale) || forBody != r.builtForBody;
    if (rebuilt) {
        // Collision objects hold their shape by raw pointer, so the old shape is kept in retired
        // until sync() has finished with colliders, bodies and joints.
        retired.push_back(std::move(r.built));
        r.shape = c.describe();
        r.built = shapes.build(r.shape, s, forBody);
        r.scale = s;
        r.builtForBody = forBody;
    }
    // Must be worked out before the record takes the new values below. A layer change counts only
    // if the two layers' rows differ.
    bool refilter =
        rebuilt || c.isTrigger != r.trigger ||
        (layer != r.ref.layer && layers.rows[size_t(layer)] != layers.rows[size_t(r.ref.layer & 31)]);
    r.trigger = c.isTrigger;
    r.ref.layer = layer;
    r.stamp = ws;
    r.dirty = false;
    if (!r.trigger && owner)
        becomeMember(r, *owner, rebuilt);
    else
        becomeObject(r, r.trigger ? owner : nullptr, refilter);
}

void WorldState::becomeMember(ColliderRecord& r, BodyRecord& owner, bool rebuilt) {
    // The object leaves the world before it is freed, otherwise Bullet would keep a dangling
    // pointer.
    removeObject(r);
    r.object.reset();
    if (r.ridesOn) eraseValue(r.ridesOn->triggers, &r);
    r.ridesOn = nullptr;
    if (r.compoundOf != &owner) {
        detachMember(r);
        // Members stay sorted by id, whatever order they join in: 5 goes between 3 and 7.
        auto at =
            std::lower_bound(owner.members.begin(), owner.members.end(), &r,
                             [](const ColliderRecord* a, const ColliderRecord* b) { return a->id < b->id; });
        owner.members.insert(at, &r);
        r.compoundOf = &owner;
        owner.shapeDirty = true;
    }
    Vec3 p;
    Quat q;
    poseInBody(r.collider->entity(), *owner.entity, p, q);
    // A rebuilt shape dirties the body even at an unchanged pose, because its compound was made
    // with the old shape.
    if (rebuilt || !(p == r.relPosition) || !(q == r.relRotation)) {
        r.relPosition = p;
        r.relRotation = q;
        owner.shapeDirty = true;
    }
}

void WorldState::becomeObject(ColliderRecord& r, BodyRecord* ridesOn, bool refilter) {
    detachMember(r);
    if (r.ridesOn != ridesOn) {
        if (r.ridesOn) eraseValue(r.ridesOn->triggers, &r);
        if (ridesOn) ridesOn->triggers.push_back(&r);
        r.ridesOn = ridesOn;
        refilter = true;
    }
    placeObject(r, refilter);
}

void WorldState::placeObject(ColliderRecord& r, bool refilter) {
    if (!r.built.shape) {
        removeObject(r);
        r.object.reset();
        return;
    }
    if (!r.object) {
        r.object = std::make_unique<btCollisionObject>();
        r.object->setUserPointer(&r.ref);
        refilter = true;
    }
    btCollisionObject& o = *r.object;
    // Bodies resting on a static shape that moves or changes must notice.
    if (r.inWorld && !r.trigger) wakeAround(o);
    // Removal drops the object's overlapping pairs, and adding it again below finds them afresh
    // under the new filter. Without refilter the object stays in and only its bounds are updated.
    if (refilter) removeObject(r);
    r.ref.kind = r.trigger ? ObjectKind::Trigger : ObjectKind::Static;
    r.ref.body = r.ridesOn;
    r.ref.ownerId = r.ridesOn ? r.ridesOn->id : 0;
    r.ref.dynamic = false;
    r.ref.solid = true;
    r.ref.solo = &r;
    r.ref.soloId = r.id;
    o.setCollisionShape(r.built.shape.get());
    o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                        (r.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    o.setFriction(0.6f);
    const Transform& t = r.collider->transform();
    Quat q = t.rotation();
    // The shape's offset is in the collider's frame, so it is turned first: (0,1,0) under a
    // quarter turn about z becomes (-1,0,0).
    btTransform pose = toBt(t.position() + q * r.built.offset, q);
    o.setWorldTransform(pose);
    o.setInterpolationWorldTransform(pose);
    // Triggers are always awake so they keep testing bodies that sleep inside them.
    o.forceActivationState(r.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    stampFilter(o, r.ref);
    if (!r.inWorld) {
        world->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        r.inWorld = true;
    } else {
        world->updateSingleAabb(&o);
    }
    // The earlier wake covered the old place; this one covers the new.
    if (!r.trigger) wakeAround(o);
}

// Does nothing when the object is already out, so callers need not check. The object itself is
// kept, ready for placeObject() to add again.
void WorldState::removeObject(ColliderRecord& r) {
    if (!r.object || !r.inWorld) return;
    if (!r.trigger) wakeAround(*r.object);
    world->removeCollisionObject(r.object.get());
    r.inWorld = false;
}

void WorldState::detachMember(ColliderRecord& r) {
    if (!r.compoundOf) return;
    eraseValue(r.compoundOf->members, &r);
    r.compoundOf->shapeDirty = true;
    // A chunk member whose shape changes leaves its chunk.
    if (r.compoundOf->chunk) splitDue.push_back(r.compoundOf->chunk);
    r.compoundOf = nullptr;
}

// Unhooks the record from its body and the world but does not erase it; the parked flag makes
// syncCollider() skip it from then on.
void WorldState::parkCollider(ColliderRecord& r) {
    tracker.forget(r.id);
    detachMember(r);
    if (r.ridesOn) eraseValue(r.ridesOn->triggers, &r);
    r.ridesOn = nullptr;
    removeObject(r);
    r.parked = true;
}

} // namespace destruct::physics
