// WorldState: the Bullet world's set-up, and bodies, colliders and joints coming and going.
#include "platform/physics/internal/world_state.h"

#include "platform/core/assert.h"
#include "platform/physics/collider.h"
#include "platform/physics/ground_contacts.h"
#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/island_world.h"
#include "platform/physics/internal/proxy_pair_cache.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace destruct::physics {
namespace {

// Sets up the Bullet world and keeps a record for each body, collider and joint that joins it. A
// component and its record point at each other until the component leaves. With no step in flight
// the record is then dropped at once. Otherwise the drop waits in `deferred`, and `gone` notes
// whose events to discard. Dropping takes the Bullet objects apart and marks the record dead, and
// compact() frees it later, so raw record pointers stay valid in between.
FilterWord wordOf(const btBroadphaseProxy* p) {
    // The word comes from what stampFilter last wrote on the object, not from its ObjectRef, so a
    // changed ref has no effect here until the object is stamped again.
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    return {uint32_t(o->getUserIndex()), o->getUserIndex2()};
}

/// Replaces Bullet's group/mask test with our pair rules.
struct OverlapFilter : btOverlapFilterCallback {
    explicit OverlapFilter(const LayerMatrix& m) : layers(m) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return pairAllowed(wordOf(p0), wordOf(p1), layers);
    }
    const LayerMatrix& layers;
};

/// Wakes every dynamic body whose bounds overlap a box.
struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* p) override {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        // The upcast gives null for plain collision objects, so only rigid bodies go on to the
        // test.
        btRigidBody* rb = btRigidBody::upcast(o);
        if (rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
        return true;
    }
};

template <class T> void eraseValue(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

} // namespace

ColliderRecord::ColliderRecord(int i, Collider* c) : id(i), collider(c) {}
ColliderRecord::~ColliderRecord() = default;
BodyRecord::BodyRecord(int i, Rigidbody* b) : id(i), body(b), entity(&b->entity()) {}
BodyRecord::~BodyRecord() = default;
JointRecord::JointRecord(int i, Joint* j) : id(i), joint(j) {}
JointRecord::~JointRecord() = default;

WorldState::WorldState(Scene& s) : scene(s) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    useGroundContacts(*dispatcher);
    // The broadphase uses a cache handed to it without owning it, so `pairs` has to outlive it.
    pairs = std::make_unique<ProxyPairCache>();
    broadphase = std::make_unique<btDbvtBroadphase>(pairs.get());
    solver = makeContactSolver();
    filter = std::make_unique<OverlapFilter>(layers);
    auto islands =
        std::make_unique<IslandWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    // `awake` is what notePaths, collectLoadedJoints and clearJointLoads walk.
    islands->setWatch(&awake);
    world = std::move(islands);
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    // Static shapes are refreshed by hand when moved; thousands of them need no bounds update each step.
    world->setForceUpdateAllAabbs(false);
    world->setGravity(toBt(gravity));
    btContactSolverInfo& info = world->getSolverInfo();
    info.m_numIterations = iterations;
    // A fixed solving order biases tall stacks into a lean; a shuffled one (seeded per world) does not.
    info.m_solverMode = SOLVER_SIMD | SOLVER_USE_WARMSTARTING | SOLVER_USE_2_FRICTION_DIRECTIONS |
                        SOLVER_ENABLE_FRICTION_DIRECTION_CACHING |
                        SOLVER_DISABLE_VELOCITY_DEPENDENT_FRICTION_DIRECTION | SOLVER_RANDMIZE_ORDER;
}

// Constraints leave first, because Bullet touches both of their bodies while removing them. Only
// once the world holds none of these objects are the records freed.
WorldState::~WorldState() {
    for (auto& j : joints)
        if (j->constraint) world->removeConstraint(j->constraint.get());
    for (auto& j : links)
        if (j->constraint) world->removeConstraint(j->constraint.get());
    for (auto& c : colliders)
        if (c->object && c->inWorld) world->removeCollisionObject(c->object.get());
    for (auto& b : bodies)
        if (b->rb && b->inWorld) world->removeRigidBody(b->rb.get());
    for (auto& c : chunkBodies)
        if (c->rb && c->inWorld) world->removeRigidBody(c->rb.get());
    // Records go in order of who points at whom: constraints refer to bodies, and a body's
    // compound points at shapes its colliders own, so colliders go last.
    joints.clear();
    links.clear();
    chunkBodies.clear();
    bodies.clear();
    colliders.clear();
}

// Gives null for a component outside any scene, and also, without `create`, when the scene has no
// physics world yet.
WorldState* WorldState::of(const Component& c, bool create) {
    Scene* s = c.scene();
    if (!s) return nullptr;
    PhysicsWorld* w = create ? &s->system<PhysicsWorld>() : s->findSystem<PhysicsWorld>();
    return w ? w->state_.get() : nullptr;
}

BodyRecord* WorldState::usable(const Rigidbody* rb) {
    if (!rb || rb->destroying() || rb->entity().destroying()) return nullptr;
    BodyRecord* b = rb->record_;
    // A chunk member counts although it may not be in the Bullet world itself: its chunk is
    // simulated for it, and solverOf finds the body to use.
    return b && !b->parked && (b->inWorld || b->chunk) ? b : nullptr;
}

void WorldState::addBody(Rigidbody& rb) {
    if (!DESTRUCT_ASSERT(!rb.record_, "a body joined the world twice")) return;
    // Bodies, colliders and joints draw ids from one rising counter, so a lower id means created
    // earlier; joint breaks are sorted by it.
    auto rec = std::make_unique<BodyRecord>(nextId++, &rb);
    rec->empty = std::make_unique<btEmptyShape>();
    // Bullet takes a mass of zero for a static body, so zero or less becomes 0.0001 and the body
    // stays dynamic.
    float m = std::max(rb.mass, 1e-4f);
    // The empty shape has no inertia to offer, so a tenth of the mass stands in on each axis: 2
    // gives 0.2.
    btRigidBody::btRigidBodyConstructionInfo info(m, nullptr, rec->empty.get(), btVector3(m, m, m) * 0.1f);
    info.m_friction = 0.6f;
    info.m_restitution = 0;
    info.m_linearSleepingThreshold = sleepLinear;
    info.m_angularSleepingThreshold = sleepAngular;
    rec->rb = std::make_unique<btRigidBody>(info);
    rec->rb->setUserPointer(&rec->ref);
    // Picks up the motion removeBody saved, so a body switched off and on again carries on moving.
    rec->rb->setLinearVelocity(toBt(rb.velocity_));
    rec->rb->setAngularVelocity(toBt(rb.angularVelocity_));
    rec->ref.kind = ObjectKind::Body;
    rec->ref.body = rec.get();
    rec->ref.ownerId = rec->id;
    rec->ref.layer = rb.entity().layer();
    rec->ref.solid = false;
    rb.record_ = rec.get();
    // emplace leaves an existing entry alone, so a second body on the same entity does not
    // displace the first. removeBody therefore checks that the entry is its own before erasing it.
    bodyByEntity.emplace(rb.entity().id(), rec.get());
    // Colliders on this entity and below may belong to the new body now.
    for (Collider* c : rb.entity().getAllInChildren<Collider>(true))
        if (c->record_) c->record_->dirty = true;
    bodies.push_back(std::move(rec));
}

void WorldState::removeBody(Rigidbody& rb) {
    BodyRecord* b = rb.record_;
    if (!b) return;
    // A body only switched off keeps the motion its step leaves, for when it is switched on again; one
    // being destroyed has no use for it, and its step may run on.
    if (flight.active && !rb.destroying() && !rb.entity().destroying()) finishFlight();
    // Read after any finishFlight above, so a body switched off keeps the velocities of the whole
    // step, not of a sub-step midway.
    rb.velocity_ = fromBt(b->rb->getLinearVelocity());
    rb.angularVelocity_ = fromBt(b->rb->getAngularVelocity());
    auto it = bodyByEntity.find(b->entity->id());
    if (it != bodyByEntity.end() && it->second == b) bodyByEntity.erase(it);
    b->body = nullptr;
    rb.record_ = nullptr;
    if (!flight.active) return dropBody(*b);
    // The step in flight still simulates it, as it would have without the spread; its events die with it.
    gone.insert(&rb);
    if (b->entity->destroying()) gone.insert(b->entity);
    // The raw pointer holds until this runs: compact() frees only dead records, and dropBody is
    // what marks this one dead.
    deferred.push_back([this, b] { dropBody(*b); });
}

void WorldState::dropBody(BodyRecord& b) {
    if (b.chunk) splitDue.push_back(b.chunk);
    // Walks a copy, since dropConstraint erases the joint from b.joints. It must run while b.rb
    // still exists, as it removes the constraint from the world and wakes both sides.
    for (JointRecord* j : std::vector<JointRecord*>(b.joints))
        dropConstraint(*j);
    removeFromWorld(b);
    // Members outlive the body: cleared of their owner and marked dirty, they can be given a new
    // home.
    for (ColliderRecord* m : b.members) {
        m->compoundOf = nullptr;
        m->dirty = true;
    }
    for (ColliderRecord* t : b.triggers) {
        t->ridesOn = nullptr;
        t->ref.body = nullptr;
        t->ref.ownerId = 0;
        t->dirty = true;
    }
    b.members.clear();
    b.children.clear();
    b.triggers.clear();
    // The Bullet body goes before the compound and empty shapes it may point at.
    b.rb.reset();
    b.compound.reset();
    b.empty.reset();
    b.dead = true;
    compactPending = true;
}

void WorldState::addCollider(Collider& c) {
    if (!DESTRUCT_ASSERT(!c.record_, "a collider joined the world twice")) return;
    auto rec = std::make_unique<ColliderRecord>(nextId++, &c);
    c.record_ = rec.get();
    colliders.push_back(std::move(rec));
}

void WorldState::removeCollider(Collider& c) {
    ColliderRecord* r = c.record_;
    if (!r) return;
    r->collider = nullptr;
    c.record_ = nullptr;
    if (!flight.active) return dropCollider(*r);
    // The address is kept only to be compared in purgeGone, never followed, so it may outlive the
    // component.
    gone.insert(&c);
    if (c.entity().destroying()) gone.insert(&c.entity());
    deferred.push_back([this, r] { dropCollider(*r); });
}

void WorldState::dropCollider(ColliderRecord& r) {
    tracker.forget(r.id);
    if (BodyRecord* owner = r.compoundOf) {
        // Detached first, so that the rebuilt compound no longer includes this shape.
        detachMember(r);
        // The compound points at this collider's shape, which goes now.
        if (owner->rb) rebuildBodyShape(*owner);
    }
    if (r.ridesOn) eraseValue(r.ridesOn->triggers, &r);
    r.ridesOn = nullptr;
    // Out of the world first, then the object, then the shape it points at.
    removeObject(r);
    r.object.reset();
    r.built = BuiltShape();
    r.dead = true;
    compactPending = true;
}

void WorldState::addJoint(Joint& j) {
    if (!DESTRUCT_ASSERT(!j.record_, "a joint joined the world twice")) return;
    auto rec = std::make_unique<JointRecord>(nextId++, &j);
    j.record_ = rec.get();
    // Building waits for syncJoints, which tries again at each sync until both bodies are usable.
    listUnbuilt(*rec);
    joints.push_back(std::move(rec));
}

void WorldState::removeJoint(Joint& j) {
    JointRecord* r = j.record_;
    if (!r) return;
    // The step in flight can still break this joint, and limitsOf reads these copies once the
    // component is gone.
    r->keptBreakForce = j.breakForce;
    r->keptBreakTorque = j.breakTorque;
    r->joint = nullptr;
    j.record_ = nullptr;
    if (!flight.active) return dropJoint(*r);
    // Break events name the entity, not the joint, so the entity is what purgeGone has to match.
    if (j.entity().destroying()) gone.insert(&j.entity());
    deferred.push_back([this, r] { dropJoint(*r); });
}

void WorldState::dropJoint(JointRecord& j) {
    // The joint is not dead yet, so this may list it as unbuilt again. That does no harm:
    // syncJoints skips dead joints, and compact() clears them from the list before freeing them.
    dropConstraint(j);
    j.dead = true;
    compactPending = true;
}

void WorldState::refreshFields(BodyRecord& b) {
    // A chunk member's new fields take it out of its chunk at the next sync.
    if (b.body && !b.parked && !b.chunk) applyFields(b);
}

void WorldState::compact() {
    compactPending = false;
    // The lists of raw pointers are cleaned before the vectors that own the records, because the
    // test reads `dead` through the pointer.
    std::erase_if(unbuilt, [](const JointRecord* j) { return j->dead; });
    std::erase_if(moving, [](const BodyRecord* b) { return b->dead; });
    // Erasing shifts later joints down and leaves their `slot` stale; syncJoints notices the
    // mismatch and calls placeJoints.
    std::erase_if(joints, [](const auto& j) { return j->dead; });
    std::erase_if(links, [](const auto& j) { return j->dead; });
    std::erase_if(bodies, [](const auto& b) { return b->dead; });
    std::erase_if(chunkBodies, [](const auto& c) { return c->dead; });
    std::erase_if(colliders, [](const auto& c) { return c->dead; });
}

ColliderRecord* WorldState::colliderOf(const btCollisionObject* object, int childIndex) const {
    auto* ref = object ? static_cast<const ObjectRef*>(object->getUserPointer()) : nullptr;
    if (!ref) return nullptr;
    // An object that stands for one collider names it directly, and the child index is ignored.
    if (ref->solo) return ref->solo;
    if (ref->kind != ObjectKind::Body) return nullptr;
    const BodyRecord* b = ref->body;
    // The index is a place in the body's compound, matched by `children`. With three children, 0
    // to 2 find a collider, while -1 or 3 gives null.
    return childIndex >= 0 && size_t(childIndex) < b->children.size() ? b->children[size_t(childIndex)]
                                                                      : nullptr;
}

void WorldState::wakeAround(const btCollisionObject& object) {
    const btCollisionShape* shape = object.getCollisionShape();
    if (!shape) return;
    btVector3 lo, hi;
    shape->getAabb(object.getWorldTransform(), lo, hi);
    // Widens the box by 0.05 on every side, so a span of 0 to 1 is searched from -0.05 to 1.05 and
    // bodies resting across a small gap wake too.
    btVector3 pad(0.05f, 0.05f, 0.05f);
    Waker waker;
    broadphase->aabbTest(lo - pad, hi + pad, waker);
}

void WorldState::stampFilter(btCollisionObject& o, const ObjectRef& ref) {
    FilterWord w = FilterWord::of(ref);
    // Bullet stores a signed int; wordOf casts it back to unsigned, which restores the same bits.
    o.setUserIndex(int(w.bits));
    o.setUserIndex2(w.ownerId);
    o.setUserIndex3(ref.soloId);
}

void WorldState::setWorldGravity(Vec3 g) {
    gravity = g;
    world->setGravity(toBt(g));
    for (auto& b : bodies) {
        if (b->dead || !b->rb || !b->applied.useGravity) continue;
        // Bullet's own setter passes gravity on to active bodies only, so sleeping ones are given
        // it here.
        b->rb->setGravity(toBt(g));
        // A body asleep under the old gravity would otherwise stay where it is.
        if (b->inWorld && !b->applied.isKinematic) b->rb->activate(true);
    }
}

} // namespace destruct::physics
