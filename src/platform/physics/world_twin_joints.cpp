// WorldState mirrored welds: a weld and the connected body's weld back solved as one constraint.
#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/world_state.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

#include <btBulletDynamicsCommon.h>

namespace destruct::physics {

// Two bodies that weld to each other from both sides would get two constraints for one hold, and a
// Bullet constraint costs its set-up every sub-step however few passes it gets. The second weld rides on
// the first one's constraint instead and keeps its own limits and its own break event. The constraint
// gets the solver passes of both: the solver shares a load among a structure's welds by the passes
// they get, and with fewer a glass pane between two stone blocks takes more than its share.

JointRecord* WorldState::mirrorOf(const JointRecord& j, const BodyRecord& a, const BodyRecord* b) const {
    if (!b) return nullptr;
    JointDesc d = j.joint->describe();
    if (d.kind != JointDesc::Kind::Fixed) return nullptr;
    for (JointRecord* m : solverOf(const_cast<BodyRecord&>(*b)).joints) {
        if (m->homeA != b || m->homeB != &a || m->rider || !m->joint || m->joint->destroying()) continue;
        if (m->built.kind == JointDesc::Kind::Fixed && m->built.enableCollision == d.enableCollision)
            return m;
    }
    return nullptr;
}

void WorldState::ride(JointRecord& j, JointRecord& carrier, BodyRecord& a) {
    const Joint& jt = *j.joint;
    j.carrier = &carrier;
    carrier.rider = &j;
    j.built = jt.describe();
    j.connected = jt.connectedBody.get();
    j.homeA = &a;
    j.homeB = carrier.homeA;
    Vec3 anchor = scale(j.built.anchor, jt.transform().lossyScale());
    btTransform inA = a.chunk ? toBt(a.inChunkPosition, a.inChunkRotation) : btTransform::getIdentity();
    j.anchorInA = fromBt(inA * toBt(anchor));
    carrier.constraint->setOverrideNumSolverIterations(jointPasses(carrier));
    solverOf(a).rb->activate(true);
}

void WorldState::unride(JointRecord& j) {
    JointRecord* c = j.carrier;
    if (!c) return;
    c->rider = nullptr;
    j.carrier = nullptr;
    if (c->constraint) c->constraint->setOverrideNumSolverIterations(jointPasses(*c));
    if (!j.dead) listUnbuilt(j);
}

bool WorldState::stillCarried(const JointRecord& j, const BodyRecord* a, const BodyRecord* b) const {
    const JointRecord& c = *j.carrier;
    return c.constraint && c.homeA == b && c.homeB == a && j.connected == j.joint->connectedBody.get() &&
           j.joint->describe() == j.built;
}

namespace {

JointLoad half(JointLoad l) {
    return {0.5f * l.force, 0.5f * l.moment};
}

} // namespace

void WorldState::checkPairBreaks(JointRecord& carrier, JointLoad onCarrier, std::vector<JointBreak>& out) {
    JointRecord& rider = *carrier.rider;
    JointLoad onRider = loadOn(carrier, true);
    // Each weld of a pair took its share of the load, about half, and the weaker broke first; the load then
    // fell on the other, which broke at once unless it held the whole load alone.
    float byC = 0, byR = 0;
    bool carrierFirst = exceeds(limitsOf(carrier), half(onCarrier), byC);
    bool riderFirst = exceeds(limitsOf(rider), half(onRider), byR);
    if (!carrierFirst && !riderFirst) return;
    bool carrierAfter = !carrierFirst && exceeds(limitsOf(carrier), onCarrier, byC);
    bool riderAfter = !riderFirst && exceeds(limitsOf(rider), onRider, byR);
    if (carrierFirst) breakJoint(carrier, byC, out);
    if (riderFirst) breakJoint(rider, byR, out);
    if (carrierAfter) breakJoint(carrier, byC, out);
    if (riderAfter) breakJoint(rider, byR, out);
    // A rider that holds on alone gets its own constraint now, not at the next step's sync: it held all
    // along, the rest of this step's sub-steps included.
    if ((carrierFirst || carrierAfter) && !riderFirst && !riderAfter) syncJoint(rider);
}

} // namespace destruct::physics
