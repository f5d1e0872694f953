// WorldState joints: Bullet constraints for joint components, and breaking them under load.
#include "platform/core/assert.h"
#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/world_state.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace destruct::physics {
namespace {

template <class T> void eraseValue(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

btVector3 anyPerpendicular(const btVector3& n) {
    btVector3 p(0, 0, 0), q(0, 0, 0);
    btPlaneSpace1(n, p, q);
    return p;
}

/// Joint frame of a character joint: x along the twist axis, y along the swing axis.
btMatrix3x3 limbFrame(const JointDesc& d) {
    btVector3 x = toBt(d.axis.normalized());
    if (x.length2() < 1e-8f) x = btVector3(1, 0, 0);
    btVector3 y = toBt(d.swingAxis);
    y -= x * x.dot(y);
    if (y.length2() < 1e-8f) y = anyPerpendicular(x);
    y.normalize();
    btVector3 z = x.cross(y);
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

} // namespace

void WorldState::syncJoints() {
    ++syncs;
    // Constraints enter Bullet's list in the order they are built, so joints are synced in creation
    // order: each joint picked sets the bit of its place in `joints`, and the set bits are read in order.
    // No sort of the picked joints, which cost more than syncing them, and no walk of the sleeping ones.
    picked.assign((joints.size() + 63) / 64, 0);
    auto take = [&](JointRecord* j) {
        if (j->dead || j->isLink) return;
        if (j->slot >= joints.size() || joints[j->slot].get() != j) placeJoints();
        picked[j->slot / 64] |= uint64_t(1) << (j->slot % 64);
    };
    for (JointRecord* j : unbuilt)
        take(j);
    for (auto& b : bodies)
        if (b->inWorld && !b->dead && b->rb->isActive())
            for (JointRecord* j : b->joints)
                take(j);
    toSync.clear();
    for (size_t w = 0; w < picked.size(); ++w)
        for (uint64_t bits = picked[w]; bits; bits &= bits - 1)
            toSync.push_back(joints[w * 64 + size_t(std::countr_zero(bits))].get());
    for (JointRecord* j : toSync)
        syncJoint(*j);
    // A weld riding on its mirror's constraint needs no sync of its own until it is let go (unride).
    std::erase_if(unbuilt, [](JointRecord* j) {
        bool keep = !j->dead && !j->constraint && !j->carrier && !j->absorbedIn;
        j->unbuilt = keep;
        return !keep;
    });
}

void WorldState::placeJoints() {
    for (size_t i = 0; i < joints.size(); ++i)
        joints[i]->slot = i;
}

void WorldState::listUnbuilt(JointRecord& j) {
    if (j.unbuilt) return;
    j.unbuilt = true;
    unbuilt.push_back(&j);
}

void WorldState::syncJoint(JointRecord& j) {
    // A joint whose component left in flight holds as it is until that step lands.
    if (!j.joint || j.absorbedIn || j.linkedBy) return;
    Joint& jt = *j.joint;
    if (jt.destroying() || jt.entity().destroying()) return dropConstraint(j);
    Rigidbody* other = jt.connectedBody.get();
    if (jt.connectedBody.dangling() || (other && (other->destroying() || other->entity().destroying()))) {
        // Nothing is left to hold on to: the joint goes, quietly.
        dropConstraint(j);
        scene.destroy(&jt);
        return;
    }
    // A body of another scene lives in another Bullet world: no constraint can span the two.
    if (other && !DESTRUCT_ASSERT(other->scene() == &scene, "a joint connected to a body of another scene"))
        return dropConstraint(j);
    // A built joint's body is still its entity's first Rigidbody: components are only ever appended, and
    // that body leaving drops the constraint. Looking it up by type again costs more than the rest.
    BodyRecord* a = j.constraint ? usable(j.homeA->body) : usable(jt.entity().get<Rigidbody>());
    BodyRecord* b = other ? usable(other) : nullptr;
    // Two blocks of one chunk move as one: a joint between them has nothing to hold until it splits.
    bool ready = a && (!other || b) && a != b && (!b || &solverOf(*a) != &solverOf(*b));
    if (j.carrier) {
        if (ready && stillCarried(j, a, b)) return;
        unride(j);
    }
    if (j.constraint && (!ready || j.homeA != a || j.homeB != b || j.a != &solverOf(*a) ||
                         (b && j.b != &solverOf(*b)) || j.connected != other || !(jt.describe() == j.built)))
        dropConstraint(j);
    if (j.constraint || !ready) return;
    // Welds to a chunk are held by the one link between the two bodies.
    if (jt.describe().kind == JointDesc::Kind::Fixed && (solverOf(*a).group || (b && solverOf(*b).group)))
        return joinLink(j, *a, b);
    if (JointRecord* m = mirrorOf(j, *a, b))
        ride(j, *m, *a);
    else
        buildConstraint(j, *a, b);
}

/// Bullet's joint rows converge slower than a body's contacts: a loaded joint solved with the body's own
/// iteration count overshoots its load by half in the first steps, which breaks joints that should hold.
int WorldState::passesFor(int a, int b) {
    return 3 * std::max({a, b, 1});
}

btTransform WorldState::inSolver(const BodyRecord* b) {
    return b && b->chunk ? toBt(b->inChunkPosition, b->inChunkRotation) : btTransform::getIdentity();
}

void WorldState::buildConstraint(JointRecord& j, BodyRecord& homeA, BodyRecord* homeB) {
    Joint& jt = *j.joint;
    JointDesc d = jt.describe();
    BodyRecord& a = solverOf(homeA);
    BodyRecord* b = homeB ? &solverOf(*homeB) : nullptr;
    btRigidBody& ra = *a.rb;
    btRigidBody& rbB = b ? *b->rb : btTypedConstraint::getFixedBody();
    Vec3 anchor = scale(d.anchor, jt.transform().lossyScale());
    btTransform frameA =
        inSolver(&homeA) *
        btTransform(d.kind == JointDesc::Kind::Character ? limbFrame(d) : btMatrix3x3::getIdentity(),
                    toBt(anchor));
    // The other body's frame is wherever that anchor frame sits now: the joint holds the current pose,
    // except that a weld made as a body lands holds it where the contact is about to push it, out of the
    // few millimetres the landing step left it in; held in the overlap, the contact's push-out would load
    // the weld until it broke. Bodies joined without collision (limbs, pinned figures) push nothing apart.
    // A joint built again on other Bullet bodies (a chunk formed or split) holds the pose they are in:
    // they were at rest in it, and the pose it first held may differ by what the structure sagged since,
    // which would load it at once.
    bool rehosted = j.rehost;
    j.rehost = false;
    btTransform rest = ra.getWorldTransform() * frameA;
    bool pushedApart = !b || d.enableCollision;
    if (d.kind == JointDesc::Kind::Fixed && pushedApart && !rehosted)
        rest.getOrigin() += toBt(overlapOut(ra, b ? &rbB : nullptr));
    btTransform frameB = b ? rbB.getWorldTransform().inverse() * rest : rest;
    std::unique_ptr<btTypedConstraint> c;
    if (d.kind == JointDesc::Kind::Fixed) {
        c = std::make_unique<btFixedConstraint>(ra, rbB, frameA, frameB);
    } else {
        // Bullet's twist range is symmetric: turn our frame to the middle of the designer's range.
        float mid = 0.5f * (d.lowTwistLimit + d.highTwistLimit) * kDeg2Rad;
        float twist = std::max(0.5f * std::fabs(d.highTwistLimit - d.lowTwistLimit) * kDeg2Rad, 0.01f);
        frameA.setBasis(frameA.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), mid)));
        auto cone = std::make_unique<btConeTwistConstraint>(ra, rbB, frameA, frameB);
        cone->setLimit(std::max(d.swing2Limit * kDeg2Rad, 0.01f), std::max(d.swing1Limit * kDeg2Rad, 0.01f),
                       twist);
        c = std::move(cone);
    }
    j.feedback = std::make_unique<btJointFeedback>();
    c->setJointFeedback(j.feedback.get());
    c->setUserConstraintPtr(&j);
    c->enableFeedback(true);
    c->setOverrideNumSolverIterations(
        passesFor(a.applied.solverIterations, b ? b->applied.solverIterations : 0));
    world->addConstraint(c.get(), !d.enableCollision);
    if (!d.enableCollision && b) {
        // Bodies welded while touching would otherwise keep solving the contact they had.
        world->getPairCache()->removeOverlappingPair(ra.getBroadphaseHandle(), rbB.getBroadphaseHandle(),
                                                     dispatcher.get());
    }
    // A joint moved onto other Bullet bodies holds the same pose: the bodies need not wake for it.
    if (!rehosted) {
        ra.activate(true);
        if (b) rbB.activate(true);
    }
    j.constraint = std::move(c);
    j.a = &a;
    j.b = b;
    j.homeA = &homeA;
    j.homeB = homeB;
    j.connected = jt.connectedBody.get();
    j.built = d;
    j.anchorInA = fromBt(frameA.getOrigin());
    a.joints.push_back(&j);
    if (b) b->joints.push_back(&j);
}

namespace {

/// The deepest overlap of one body with the objects a query meets, as the move that parts them.
struct DeepestOverlap : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    bool staticOnly;
    btScalar depth = 0;
    btVector3 out{0, 0, 0};
    DeepestOverlap(const btCollisionObject* a, bool statics) : self(a), staticOnly(statics) {}
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        bool selfFirst = w0->getCollisionObject() == self;
        const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        auto* ref = static_cast<const ObjectRef*>(other->getUserPointer());
        if (!ref || ref->kind == ObjectKind::Trigger) return 0;
        if (staticOnly && ref->kind != ObjectKind::Static) return 0;
        if (-p.getDistance() <= depth) return 0;
        depth = -p.getDistance();
        // Bullet's normal points from the second object at the first.
        out = (selfFirst ? p.m_normalWorldOnB : -p.m_normalWorldOnB) * depth;
        return 0;
    }
};

} // namespace

Vec3 WorldState::overlapOut(btRigidBody& a, btRigidBody* b) {
    DeepestOverlap found(&a, b == nullptr);
    if (b)
        world->contactPairTest(&a, b, found);
    else
        world->contactTest(&a, found);
    return fromBt(found.out);
}

int WorldState::jointPasses(const JointRecord& j) {
    int n = passesFor(j.a ? j.a->applied.solverIterations : 0, j.b ? j.b->applied.solverIterations : 0);
    return j.rider || j.isLink ? 2 * n : n;
}

void WorldState::dropConstraint(JointRecord& j) {
    if (j.absorbedIn) return dropWeld(j);
    if (j.isLink) return dropLink(j);
    if (j.linkedBy) {
        unlink(j);
        if (!j.dead) listUnbuilt(j);
        return;
    }
    if (j.carrier) unride(j);
    // A rider left alone is built on its own at the next sync.
    if (j.rider) unride(*j.rider);
    if (!j.constraint) return;
    world->removeConstraint(j.constraint.get());
    for (BodyRecord* side : {j.a, j.b}) {
        if (!side) continue;
        eraseValue(side->joints, &j);
        if (side->rb) side->rb->activate(true);
    }
    j.constraint.reset();
    j.feedback.reset();
    j.a = j.b = nullptr;
    j.connected = nullptr;
    if (!j.dead) listUnbuilt(j);
}

namespace {

uint64_t supportKey(int body, int other) {
    return (uint64_t(uint32_t(body)) << 32) | uint32_t(other);
}

} // namespace

void WorldState::gatherSupports() {
    supports.clear();
    patches.clear();
    for (int i = 0, n = dispatcher->getNumManifolds(); i < n; ++i) {
        const btPersistentManifold& m = *dispatcher->getManifoldByIndexInternal(i);
        if (m.getNumContacts() == 0) continue;
        auto* r0 = static_cast<const ObjectRef*>(m.getBody0()->getUserPointer());
        auto* r1 = static_cast<const ObjectRef*>(m.getBody1()->getUserPointer());
        if (!r0 || !r1 || r0->kind == ObjectKind::Trigger || r1->kind == ObjectKind::Trigger) continue;
        BodyRecord* b0 = r0->kind == ObjectKind::Body ? r0->body : nullptr;
        BodyRecord* b1 = r1->kind == ObjectKind::Body ? r1->body : nullptr;
        bool held0 = b0 && b0->loadedIn == subSteps, held1 = b1 && b1->loadedIn == subSteps;
        if (!held0 && !held1) continue;
        btVector3 normal(0, 0, 0); // Bullet's normal on body 1 points at body 0
        for (int k = 0; k < m.getNumContacts(); ++k)
            normal += m.getContactPoint(k).m_normalWorldOnB;
        Vec3 towards0 = fromBt(normal);
        if (held0) supports[supportKey(b0->id, b1 ? b1->id : 0)] += towards0;
        if (held1) supports[supportKey(b1->id, b0 ? b0->id : 0)] -= towards0;
        // Where a chunk touches: how hard, and over how wide a patch (what moment the contact can carry).
        bool chunked = (b0 && b0->group) || (b1 && b1->group);
        if (!chunked) continue;
        for (bool first : {true, false}) {
            if (!(first ? held0 : held1)) continue;
            ContactPatch& p =
                patches[first ? supportKey(b0->id, b1 ? b1->id : 0) : supportKey(b1->id, b0 ? b0->id : 0)];
            for (int k = 0; k < m.getNumContacts(); ++k) {
                const btManifoldPoint& pt = m.getContactPoint(k);
                Vec3 at = fromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                p.impulse += pt.getAppliedImpulse();
                if (p.points == 0) p.lo = p.hi = at;
                p.lo = {std::min(p.lo.x, at.x), std::min(p.lo.y, at.y), std::min(p.lo.z, at.z)};
                p.hi = {std::max(p.hi.x, at.x), std::max(p.hi.y, at.y), std::max(p.hi.z, at.z)};
                ++p.points;
            }
        }
    }
}

void WorldState::collectLoadedJoints() {
    ++subSteps;
    loaded.clear();
    for (JointRecord* rec : awake.joints) {
        JointRecord& j = *rec;
        if (j.dead || !j.constraint) continue;
        JointLimits own = limitsOf(j);
        JointLimits rider = j.rider ? limitsOf(*j.rider) : JointLimits{};
        auto breakable = [](JointLimits x) {
            return x.force < Joint::kUnbreakable || x.torque < Joint::kUnbreakable;
        };
        auto breaksIdle = [](JointLimits x) { return x.force < 0 || x.torque < 0; };
        if (!breakable(own) && !(j.rider && breakable(rider))) continue;
        // A joint the solver solved but left unloaded carries nothing and cannot break.
        const btJointFeedback& f = *j.feedback;
        bool idle = f.m_appliedForceBodyA.isZero() && f.m_appliedTorqueBodyA.isZero();
        if (idle && !breaksIdle(own) && !(j.rider && breaksIdle(rider))) continue;
        loaded.push_back(&j);
        j.a->loadedIn = subSteps;
        if (j.b) j.b->loadedIn = subSteps;
    }
    // Breaks are told in creation order.
    std::sort(loaded.begin(), loaded.end(),
              [](const JointRecord* l, const JointRecord* r) { return l->id < r->id; });
}

void WorldState::clearJointLoads() {
    // The solver adds each sub-step's load to the last, and leaves joints asleep alone.
    for (JointRecord* j : awake.joints)
        if (j->feedback) *j->feedback = btJointFeedback();
}

JointLoad WorldState::loadOn(const JointRecord& j, bool sideB) const {
    const btJointFeedback& f = *j.feedback;
    const BodyRecord& self = sideB ? *j.b : *j.a;
    const BodyRecord* other = sideB ? j.a : j.b;
    btVector3 force = sideB ? f.m_appliedForceBodyB : f.m_appliedForceBodyA;
    btVector3 turn = sideB ? f.m_appliedTorqueBodyB : f.m_appliedTorqueBodyA;
    Vec3 anchor = sideB ? j.rider->anchorInA : j.anchorInA;
    btVector3 load = force;
    // Where the two also touch, the solver may hand the joint a push the contact would carry just as
    // well: a weld in a stack would hold the weight above it. Only pull and shear count.
    if (auto it = supports.find(supportKey(self.id, other ? other->id : 0)); it != supports.end()) {
        btVector3 n = toBt(it->second);
        if (n.length2() > 1e-8f) {
            n.normalize();
            btScalar push = load.dot(n);
            if (push > 0) load -= n * push;
        }
    }
    // Bullet reports the torque about the body's centre; the limit is about the anchor.
    btVector3 arm = self.rb->getWorldTransform().getBasis() * toBt(anchor);
    btVector3 torque = turn - arm.cross(force);
    return {load.length(), torque.length()};
}

bool WorldState::exceeds(JointLimits limits, JointLoad l, float& broke) {
    if (l.force > limits.force)
        broke = l.force;
    else if (l.moment > limits.torque)
        broke = l.moment;
    else
        return false;
    return true;
}

void WorldState::breakJoint(JointRecord& j, float load, std::vector<JointBreak>& out) {
    // The break wakes both bodies: their poses are written this step. A riding weld's bodies are its
    // carrier's.
    const JointRecord& held = j.carrier ? *j.carrier : j;
    for (BodyRecord* side : {held.a, held.b})
        if (side) moving.push_back(side);
    dropConstraint(j);
    // A joint whose component already left breaks all the same, but has no one left to tell.
    if (!j.joint) return;
    scene.destroy(j.joint);
    out.push_back({&j.joint->entity(), load});
}

void WorldState::checkJointBreaks(std::vector<JointBreak>& out) {
    collectLoadedJoints();
    collectLoadedLinks();
    if (loaded.empty() && loadedLinks.empty()) return checkChunkWelds(out);
    gatherSupports();
    for (JointRecord* rec : loaded) {
        JointRecord& j = *rec;
        JointLoad load = loadOn(j, false);
        if (j.rider) {
            checkPairBreaks(j, load, out);
            continue;
        }
        float broke;
        if (exceeds(limitsOf(j), load, broke)) breakJoint(j, broke, out);
    }
    for (JointRecord* link : loadedLinks)
        if (!link->dead) checkLinkBreaks(*link, out);
    checkChunkWelds(out);
}

} // namespace destruct::physics
