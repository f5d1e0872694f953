// WorldState joints: Bullet constraints for joint components, and breaking them under load.
#include "platform/physics/bullet_convert.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_state.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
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

/// Bullet's joint rows converge slower than a body's contacts: a loaded joint solved with the body's own
/// iteration count overshoots its load by half in the first steps, which breaks joints that should hold.
int passes(int a, int b) {
    return 3 * std::max({a, b, 1});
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
    for (size_t i = 0; i < joints.size(); ++i)
        if (!joints[i]->dead) syncJoint(*joints[i]);
}

void WorldState::syncJoint(JointRecord& j) {
    Joint& jt = *j.joint;
    if (jt.destroying() || jt.entity().destroying()) return dropConstraint(j);
    Rigidbody* other = jt.connectedBody.get();
    if (jt.connectedBody.dangling() || (other && (other->destroying() || other->entity().destroying()))) {
        // Nothing is left to hold on to: the joint goes, quietly.
        dropConstraint(j);
        scene.destroy(&jt);
        return;
    }
    BodyRecord* a = usable(jt.entity().get<Rigidbody>());
    BodyRecord* b = other ? usable(other) : nullptr;
    bool ready = a && (!other || b) && a != b;
    if (j.constraint &&
        (!ready || j.a != a || j.b != b || j.connected != other || !(jt.describe() == j.built)))
        dropConstraint(j);
    if (!j.constraint && ready) buildConstraint(j, *a, b);
}

void WorldState::buildConstraint(JointRecord& j, BodyRecord& a, BodyRecord* b) {
    Joint& jt = *j.joint;
    JointDesc d = jt.describe();
    btRigidBody& ra = *a.rb;
    btRigidBody& rbB = b ? *b->rb : btTypedConstraint::getFixedBody();
    Vec3 anchor = scale(d.anchor, jt.transform().lossyScale());
    btTransform frameA(d.kind == JointDesc::Kind::Character ? limbFrame(d) : btMatrix3x3::getIdentity(),
                       toBt(anchor));
    // The other body's frame is wherever that anchor frame sits now: the joint holds the current pose.
    btTransform worldA = ra.getWorldTransform() * frameA;
    btTransform frameB = b ? rbB.getWorldTransform().inverse() * worldA : worldA;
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
    c->enableFeedback(true);
    c->setOverrideNumSolverIterations(
        passes(a.applied.solverIterations, b ? b->applied.solverIterations : 0));
    world->addConstraint(c.get(), !d.enableCollision);
    if (!d.enableCollision && b) {
        // Bodies welded while touching would otherwise keep solving the contact they had.
        world->getPairCache()->removeOverlappingPair(ra.getBroadphaseHandle(), rbB.getBroadphaseHandle(),
                                                     dispatcher.get());
    }
    ra.activate(true);
    if (b) rbB.activate(true);
    j.constraint = std::move(c);
    j.a = &a;
    j.b = b;
    j.connected = jt.connectedBody.get();
    j.built = d;
    j.anchorInA = anchor;
    a.joints.push_back(&j);
    if (b) b->joints.push_back(&j);
}

int WorldState::jointPasses(const JointRecord& j) {
    return passes(j.a ? j.a->applied.solverIterations : 0, j.b ? j.b->applied.solverIterations : 0);
}

void WorldState::dropConstraint(JointRecord& j) {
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
}

void WorldState::checkJointBreaks(std::vector<JointBreak>& out) {
    for (size_t i = 0; i < joints.size(); ++i) {
        JointRecord& j = *joints[i];
        if (j.dead || !j.constraint) continue;
        Joint& jt = *j.joint;
        if (!(jt.breakForce < Joint::kUnbreakable) && !(jt.breakTorque < Joint::kUnbreakable)) continue;
        const btJointFeedback& f = *j.feedback;
        // Bullet reports the torque about the body's centre; the limit is about the anchor.
        btVector3 arm = j.a->rb->getWorldTransform().getBasis() * toBt(j.anchorInA);
        btVector3 torque = f.m_appliedTorqueBodyA - arm.cross(f.m_appliedForceBodyA);
        float force = f.m_appliedForceBodyA.length();
        float moment = torque.length();
        float broke;
        if (force > jt.breakForce)
            broke = force;
        else if (moment > jt.breakTorque)
            broke = moment;
        else
            continue;
        Entity* e = &jt.entity();
        dropConstraint(j);
        scene.destroy(&jt);
        out.push_back({e, broke});
    }
}

} // namespace destruct::physics
