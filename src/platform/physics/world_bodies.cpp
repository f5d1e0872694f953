// WorldState sync, body side: fields, compound shapes, mass, poses moved by code, joining the world.
#include "platform/physics/collider.h"
#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/world_state.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace destruct::physics {
namespace {

// The comparison is exact, so even a tiny offset or turn sends a lone collider through a compound
// in rebuildBodyShape rather than letting the body use its shape directly.
bool sitsAtOrigin(const ColliderRecord& m) {
    return m.relPosition == Vec3{} && m.relRotation == Quat::identity() && m.built.offset == Vec3{};
}

// Walks the parents only, so the entity's own body is not counted: a root gives 0, and ancestors
// without an active, enabled Rigidbody add nothing.
int bodiesAbove(const Entity& e) {
    int n = 0;
    for (const Entity* p = e.transform().parent(); p; p = p->transform().parent())
        if (auto* rb = p->get<Rigidbody>(); rb && rb->isActiveAndEnabled()) ++n;
    return n;
}

} // namespace

// The order matters: fields go first because applyMass reads b.applied, then shape, pose and
// layer, and a new body joins the world last, already complete and in its place.
void WorldState::syncBody(BodyRecord& b) {
    // A body whose component left in flight leaves the world as that step lands.
    if (b.parked || !b.body) return;
    Rigidbody& rb = *b.body;
    if (rb.destroying() || b.entity->destroying()) return parkBody(b);
    if (b.chunk) {
        // A chunk member stays one while nothing about it changes; moved, reshaped or retuned by code it
        // goes back to a body of its own first.
        BodyFields want{std::max(rb.mass, 1e-4f), rb.useGravity,         rb.isKinematic,
                        rb.interpolation,         rb.collisionDetection, rb.solverIterations};
        // Stamps are read only when some pose may have moved; otherwise the body's own stamp
        // stands in and compares as unchanged.
        uint64_t now = posesMoved ? b.entity->transform().worldStamp() : b.stamp;
        if (want == b.applied && !b.shapeDirty && now == b.stamp && b.entity->layer() == b.ref.layer) return;
        leaveChunk(b);
    }
    applyFields(b);
    if (b.shapeDirty) rebuildBodyShape(b);
    // A body that was never synced reads its stamp even when posesMoved is false, so it gets its
    // first pose.
    uint64_t ws = posesMoved || b.stamp == kNeverSynced ? b.entity->transform().worldStamp() : b.stamp;
    if (ws != b.stamp) {
        pushBodyPose(b);
        b.stamp = ws;
    }
    int layer = b.entity->layer();
    if (layer != b.ref.layer) {
        // Layers with equal rows collide with the same things, so the pairs already found still
        // hold and a new filter stamp is enough. With different rows, a body in the world has to
        // be paired afresh.
        bool matters = layers.rows[size_t(layer)] != layers.rows[size_t(b.ref.layer & 31)];
        b.ref.layer = layer;
        if (matters && b.inWorld)
            reAdd(b);
        else
            stampFilter(*b.rb, b.ref);
    }
    if (!b.inWorld) addToWorld(b);
}

void WorldState::applyFields(BodyRecord& b) {
    const Rigidbody& c = *b.body;
    // The floor turns a zero or negative mass into 1e-4, which also leaves 0 free to mean "never
    // applied" in b.applied.
    BodyFields want{std::max(c.mass, 1e-4f), c.useGravity,         c.isKinematic,
                    c.interpolation,         c.collisionDetection, c.solverIterations};
    if (want == b.applied) return;
    BodyFields was = b.applied;
    bool first = was.mass == 0;
    // Stored before the work below, since applyMass takes its mass, kinematic state and collision
    // mode from b.applied.
    b.applied = want;
    btRigidBody& rb = *b.rb;
    if (first || want.isKinematic != was.isKinematic) {
        int flags = rb.getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        rb.setCollisionFlags(want.isKinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT : flags);
        // Forced because Bullet's setActivationState does not leave DISABLE_DEACTIVATION, which
        // would keep a body released from kinematic awake for good.
        rb.forceActivationState(want.isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        if (!first && !want.isKinematic) {
            // A body let go by its transform starts at rest.
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
        }
        // Set before reAdd, because addToWorld stamps the filter from b.ref.
        b.ref.dynamic = !want.isKinematic;
        applyMass(b);
        if (b.inWorld) reAdd(b);
    } else if (want.mass != was.mass || want.collisionDetection != was.collisionDetection) {
        applyMass(b);
    }
    if (first || want.useGravity != was.useGravity) {
        // Without BT_DISABLE_WORLD_GRAVITY, Bullet would give the body the world's gravity again
        // when it is added.
        int flags = rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
        rb.setFlags(want.useGravity ? flags : flags | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(want.useGravity ? toBt(gravity) : btVector3(0, 0, 0));
    }
    if (want.solverIterations != was.solverIterations)
        for (JointRecord* j : b.joints)
            j->constraint->setOverrideNumSolverIterations(jointPasses(*j));
    if (want.interpolation != was.interpolation) {
        // Both poses become the current one, so a change of mode does not start from an older
        // pose.
        b.prevPosition = b.curPosition;
        b.prevRotation = b.curRotation;
    }
    // A resting body must notice that its mass or gravity changed.
    if (!want.isKinematic) rb.activate(true);
}

// The body ends up with one of three shapes: the empty placeholder, its only collider's own shape,
// or a compound of all built colliders.
void WorldState::rebuildBodyShape(BodyRecord& b) {
    b.children.clear();
    for (ColliderRecord* m : b.members)
        if (m->built.shape) b.children.push_back(m);
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* shape = b.empty.get();
    if (b.children.size() == 1 && sitsAtOrigin(*b.children.front())) {
        shape = b.children.front()->built.shape.get();
    } else if (!b.children.empty()) {
        // The first argument asks for a bounding tree over the children: 9 children get one, 8 are
        // simply walked. The second reserves room for them.
        compound = std::make_unique<btCompoundShape>(b.children.size() > 8, int(b.children.size()));
        for (ColliderRecord* m : b.children)
            compound->addChildShape(toBt(m->relPosition + m->relRotation * m->built.offset, m->relRotation),
                                    m->built.shape.get());
        shape = compound.get();
    }
    // Leaving and re-entering the broadphase drops the old shape's manifolds and finds the new pairs.
    bool wasIn = b.inWorld;
    if (wasIn) leaveWorld(b);
    b.rb->setCollisionShape(shape);
    // Frees the previous compound, so the body must already point at its new shape.
    b.compound = std::move(compound);
    b.ref.solid = !b.children.empty();
    // A lone collider with an offset sits in a compound and does not count as solo.
    b.ref.solo = b.children.size() == 1 && !b.compound ? b.children.front() : nullptr;
    b.ref.soloId = b.ref.solo ? b.ref.solo->id : 0;
    b.shapeDirty = false;
    applyMass(b);
    if (wasIn) addToWorld(b);
}

void WorldState::applyMass(BodyRecord& b) {
    btRigidBody& rb = *b.rb;
    if (b.applied.isKinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
    } else {
        float m = b.applied.mass;
        // Two fifths of m r² with r = 0.5 is 0.4 * 0.25 * m, so a mass of 10 gets 1 about each
        // axis.
        btVector3 inertia = btVector3(m, m, m) * 0.1f; // a 0.5 m sphere, for bodies without shapes
        if (!b.children.empty()) rb.getCollisionShape()->calculateLocalInertia(m, inertia);
        rb.setMassProps(m, inertia);
    }
    // setMassProps marks massless bodies static; ours are kinematic or dynamic.
    int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
    rb.setCollisionFlags(b.applied.isKinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT : flags);
    // The world-space inertia is derived from the local one and the rotation; setMassProps does
    // not refresh it.
    rb.updateInertiaTensor();
    if (b.applied.collisionDetection != Rigidbody::kDiscrete && !b.children.empty()) {
        btVector3 lo, hi;
        rb.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 e = (hi - lo) * 0.5f;
        // The thinnest half extent decides: bounds of 2 x 1 x 0.2 give r = 0.1 and a swept sphere
        // of 0.04. The floor keeps flat shapes above zero, which would turn continuous detection
        // off.
        float r = std::max(std::min({e.x(), e.y(), e.z()}), 1e-3f);
        rb.setCcdMotionThreshold(r);
        rb.setCcdSweptSphereRadius(r * 0.4f);
    } else {
        rb.setCcdMotionThreshold(0);
    }
}

void WorldState::pushBodyPose(BodyRecord& b) {
    const Transform& t = b.entity->transform();
    Vec3 p = t.position();
    Quat q = t.rotation();
    btTransform pose = toBt(p, q);
    btRigidBody& rb = *b.rb;
    rb.setWorldTransform(pose);
    // A kinematic body keeps its last step pose here, so Bullet derives the velocity it moves with.
    if (!b.applied.isKinematic || !b.posed) rb.setInterpolationWorldTransform(pose);
    if (!b.applied.isKinematic) {
        rb.updateInertiaTensor();
        rb.activate(true);
    }
    // Previous and current pose are set alike, so a move by code is a jump and not a motion to
    // blend across.
    b.prevPosition = b.curPosition = p;
    b.prevRotation = b.curRotation = q;
    b.posed = true;
    b.nesting = bodiesAbove(*b.entity);
    // Outside the world the body has no broadphase proxy to update.
    if (b.inWorld) world->updateSingleAabb(&rb);
}

void WorldState::addToWorld(BodyRecord& b) {
    stampFilter(*b.rb, b.ref);
    world->addRigidBody(b.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    // Set after addRigidBody, which overwrites the gravity of dynamic bodies that accept the
    // world's.
    b.rb->setGravity(b.applied.useGravity ? toBt(gravity) : btVector3(0, 0, 0));
    applySleepThresholds(b);
}

void WorldState::applySleepThresholds(BodyRecord& b) {
    // A body rests when its surface moves slower than the linear threshold: small fragments may turn
    // faster than big blocks and still count, or one jittering chip keeps a whole pile awake.
    float reach = 0.5f;
    if (!b.children.empty()) {
        btVector3 centre;
        btScalar r;
        b.rb->getCollisionShape()->getBoundingSphere(centre, r);
        reach = std::max(float(r), 0.05f);
    }
    // With sleepLinear at 0.05, a reach of 0.1 allows 0.5 rad/s and a reach of 0.5 only 0.1,
    // unless sleepAngular is higher. The 0.05 floor on reach caps the quotient at 20 times
    // sleepLinear.
    b.rb->setSleepingThresholds(sleepLinear, std::max(sleepAngular, sleepLinear / reach));
}

void WorldState::reAdd(BodyRecord& b) {
    leaveWorld(b);
    addToWorld(b);
}

// Expects a body that is in the world and leaves b.inWorld set; the caller either adds the body
// again or clears the flag.
void WorldState::leaveWorld(BodyRecord& b) {
    world->removeRigidBody(b.rb.get());
    tracker.release(b);
}

void WorldState::removeFromWorld(BodyRecord& b) {
    if (!b.inWorld) return;
    // Comes before leaving, since removal drops the body's contact pairs.
    wakeAround(*b.rb);
    leaveWorld(b);
    b.inWorld = false;
}

void WorldState::parkBody(BodyRecord& b) {
    if (b.chunk) leaveChunk(b);
    // Loops over a copy, so dropConstraint may change b.joints meanwhile.
    for (JointRecord* j : std::vector<JointRecord*>(b.joints))
        dropConstraint(*j);
    removeFromWorld(b);
    for (ColliderRecord* m : b.members)
        m->dirty = true;
    for (ColliderRecord* t : b.triggers)
        t->dirty = true;
    // From here on syncBody passes over this body.
    b.parked = true;
}

void WorldState::refreshTriggerPoses(BodyRecord& b) {
    for (ColliderRecord* r : b.triggers) {
        if (!r->object || !r->inWorld || !r->collider) continue;
        const Transform& t = r->collider->transform();
        Quat q = t.rotation();
        // The offset is in the collider's rotated frame: (1, 0, 0) under a half turn about y lands
        // at (-1, 0, 0) from the position.
        r->object->setWorldTransform(toBt(t.position() + q * r->built.offset, q));
        world->updateSingleAabb(r->object.get());
        r->stamp = t.worldStamp();
    }
}

} // namespace destruct::physics
