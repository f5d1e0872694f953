// WorldState links: the welds between a chunk and what it touches, held by one constraint per pair and
// judged one by one from the share of its load each carries.
#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/stress_solver.h"
#include "platform/physics/internal/world_state.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace destruct::physics {
namespace {

uint64_t supportKey(int body, int other) {
    return (uint64_t(uint32_t(body)) << 32) | uint32_t(other);
}

/// A body's pose in the world, as the Bullet body carrying it has it.
btTransform poseOf(const BodyRecord& b) {
    const BodyRecord& s = b.chunk ? *b.chunk : b;
    return s.rb->getWorldTransform() * WorldState::inSolver(&b);
}

} // namespace

void WorldState::joinLink(JointRecord& j, BodyRecord& homeA, BodyRecord* homeB) {
    BodyRecord& sa = solverOf(homeA);
    BodyRecord* sb = homeB ? &solverOf(*homeB) : nullptr;
    JointRecord* link = nullptr;
    for (JointRecord* c : sa.joints)
        if (c->isLink && !c->dead && ((c->a == &sa && c->b == sb) || (sb && c->a == sb && c->b == &sa))) {
            link = c;
            break;
        }
    const Joint& jt = *j.joint;
    JointDesc d = jt.describe();
    Vec3 anchor = scale(d.anchor, jt.transform().lossyScale());
    if (!link) {
        auto rec = std::make_unique<JointRecord>(nextId++, nullptr);
        rec->isLink = true;
        rec->madeIn = subSteps;
        rec->keptBreakForce = rec->keptBreakTorque = Joint::kUnbreakable;
        btRigidBody& ra = *sa.rb;
        btRigidBody& rbB = sb ? *sb->rb : btTypedConstraint::getFixedBody();
        // It holds the two as they are, at rest together, except out of what their contact is about to
        // push them out of (as a weld made as a block lands): held in the overlap, the push-out would load
        // it for as long as they touch.
        btTransform frameA = inSolver(&homeA) * btTransform(btMatrix3x3::getIdentity(), toBt(anchor));
        btTransform rest = ra.getWorldTransform() * frameA;
        rest.getOrigin() += toBt(overlapOut(ra, sb ? &rbB : nullptr));
        btTransform frameB = sb ? rbB.getWorldTransform().inverse() * rest : rest;
        auto c = std::make_unique<btFixedConstraint>(ra, rbB, frameA, frameB);
        rec->feedback = std::make_unique<btJointFeedback>();
        c->setJointFeedback(rec->feedback.get());
        c->setUserConstraintPtr(rec.get());
        c->enableFeedback(true);
        // The passes of a mirrored weld pair: the solver shares a structure's load by the passes each
        // joint gets.
        c->setOverrideNumSolverIterations(
            2 * passesFor(sa.applied.solverIterations, sb ? sb->applied.solverIterations : 0));
        world->addConstraint(c.get(), false);
        rec->constraint = std::move(c);
        rec->a = &sa;
        rec->b = sb;
        rec->anchorInA = fromBt(frameA.getOrigin());
        sa.joints.push_back(rec.get());
        if (sb) sb->joints.push_back(rec.get());
        link = rec.get();
        links.push_back(std::move(rec));
    }
    auto at = std::lower_bound(link->linked.begin(), link->linked.end(), &j,
                               [](const JointRecord* l, const JointRecord* r) { return l->id < r->id; });
    link->linked.insert(at, &j);
    j.linkedBy = link;
    j.homeA = &homeA;
    j.homeB = homeB;
    j.built = d;
    j.connected = jt.connectedBody.get();
    j.anchorInA = anchor;
    j.rehost = false;
}

void WorldState::unlink(JointRecord& j) {
    JointRecord& link = *j.linkedBy;
    j.linkedBy = nullptr;
    link.linked.erase(std::remove(link.linked.begin(), link.linked.end(), &j), link.linked.end());
    if (link.linked.empty()) dropLink(link);
}

void WorldState::dropLink(JointRecord& link) {
    for (JointRecord* w : link.linked) {
        w->linkedBy = nullptr;
        w->rehost = true;
        if (!w->dead) listUnbuilt(*w);
    }
    link.linked.clear();
    if (link.constraint) world->removeConstraint(link.constraint.get());
    for (BodyRecord* side : {link.a, link.b}) {
        if (!side) continue;
        side->joints.erase(std::remove(side->joints.begin(), side->joints.end(), &link), side->joints.end());
        if (side->rb) side->rb->activate(true);
    }
    link.constraint.reset();
    link.a = link.b = nullptr;
    link.dead = true;
    compactPending = true;
}

void WorldState::collectLoadedLinks() {
    loadedLinks.clear();
    for (JointRecord* j : awake.joints) {
        if (!j->isLink || j->dead || !j->constraint) continue;
        // A new link starts cold beside its bodies' new contacts, and its first solves overshoot: it stands
        // for welds that held a moment ago, and is judged once the solver has settled it.
        if (subSteps <= j->madeIn + kLinkSettling) continue;
        const btJointFeedback& f = *j->feedback;
        if (f.m_appliedForceBodyA.isZero() && f.m_appliedTorqueBodyA.isZero()) continue;
        loadedLinks.push_back(j);
        j->a->loadedIn = subSteps;
        if (j->b) j->b->loadedIn = subSteps;
    }
    std::sort(loadedLinks.begin(), loadedLinks.end(),
              [](const JointRecord* l, const JointRecord* r) { return l->id < r->id; });
}

void WorldState::checkLinkBreaks(JointRecord& link, std::vector<JointBreak>& out) {
    BodyRecord& a = *link.a;
    BodyRecord* b = link.b;
    const btJointFeedback& f = *link.feedback;
    btVector3 force = f.m_appliedForceBodyA;
    // As for a joint of its own: the push the two bodies' contact carries as well is no weld's.
    btVector3 n(0, 0, 0);
    if (auto it = supports.find(supportKey(a.id, b ? b->id : 0)); it != supports.end()) {
        n = toBt(it->second);
        if (n.length2() > 1e-8f) {
            n.normalize();
            btScalar push = force.dot(n);
            if (push > 0) force -= n * push;
        } else {
            n.setZero();
        }
    }
    std::vector<Vec3> anchors, normals;
    Vec3 centre{};
    for (const JointRecord* w : link.linked) {
        const BodyRecord* mine = &solverOf(*w->homeA) == &a ? w->homeA : w->homeB;
        const BodyRecord* other = mine == w->homeA ? w->homeB : w->homeA;
        anchors.push_back(fromBt(poseOf(*w->homeA) * toBt(w->anchorInA)));
        // Across the face the two blocks share: from the one on side A to the other (the ground below).
        Vec3 n = other ? fromBt(poseOf(*other).getOrigin() - poseOf(*mine).getOrigin()) : Vec3{0, -1, 0};
        normals.push_back(n.sqrLength() > 1e-12f ? n.normalized() : Vec3{0, -1, 0});
        centre += anchors.back();
    }
    centre = centre / float(anchors.size());
    // What the link puts on B, about the anchors' centre.
    btVector3 c = toBt(centre);
    btVector3 torqueOnA = f.m_appliedTorqueBodyA + (a.rb->getCenterOfMassPosition() - c).cross(force);
    // Nor the turn their contact can carry: up to the contact's pressing force times the reach of its
    // patch, about the axes across the face (a block on a block tips only past its edge).
    btVector3 turn = torqueOnA;
    if (auto it = patches.find(supportKey(a.id, b ? b->id : 0)); it != patches.end() && !n.isZero()) {
        const ContactPatch& p = it->second;
        float capacity = p.impulse / flight.length * 0.5f * (p.hi - p.lo).length();
        btVector3 twist = n * turn.dot(n), across = turn - twist;
        float len = float(across.length());
        turn = twist + (len > capacity ? across * ((len - capacity) / len) : btVector3(0, 0, 0));
    }
    // The welds across one face hold it together: each takes the share of the load its strength is of
    // theirs, so they give way together, as a whole face tears (an equal share would break a glass pane's
    // weld beside a stone block's under what the stone holds). The torque likewise, as moments: the
    // contact along the face carries the pressing half of any couple.
    float forces = 0, torques = 0;
    for (const JointRecord* w : link.linked) {
        JointLimits l = limitsOf(*w);
        forces += std::min(l.force, 1e9f);
        torques += std::min(l.torque, 1e9f);
    }
    Vec3 onB = fromBt(-force);
    float turned = float(turn.length());
    std::vector<JointRecord*> welds = link.linked;
    for (size_t i = 0; i < welds.size(); ++i) {
        JointRecord& w = *welds[i];
        JointLimits l = limitsOf(w);
        BondLoad s = bondLoad(onB * (forces > 0 ? std::min(l.force, 1e9f) / forces : 0.0f), {}, normals[i]);
        float moment = turned * (torques > 0 ? std::min(l.torque, 1e9f) / torques : 0.0f);
        float broke;
        if (!exceeds(l, {std::sqrt(s.pull * s.pull + s.shear * s.shear), moment}, broke)) continue;
        moving.push_back(&a);
        if (b) moving.push_back(b);
        unlink(w);
        if (!w.dead) listUnbuilt(w);
        if (!w.joint) continue;
        scene.destroy(w.joint);
        out.push_back({&w.joint->entity(), broke});
    }
}

} // namespace destruct::physics
