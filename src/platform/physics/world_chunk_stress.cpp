// WorldState chunk loads: what each weld inside a chunk carries, estimated from the loads on its blocks.
#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/world_state.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace destruct::physics {
namespace {

/// Passes of the estimate a sub-step, from the last sub-step's answer.
constexpr int kStressPasses = 8;

float meanInertia(const btRigidBody& rb) {
    const btVector3& i = rb.getLocalInertia();
    return float(i.x() + i.y() + i.z()) / 3;
}

} // namespace

void WorldState::noteChunkMotion() {
    for (auto& rec : chunkBodies) {
        BodyRecord& c = *rec;
        if (c.dead || !c.inWorld || !c.rb->isActive()) continue;
        c.group->velocityBefore = fromBt(c.rb->getLinearVelocity());
        c.group->spinBefore = fromBt(c.rb->getAngularVelocity());
    }
}

void WorldState::checkChunkWelds(std::vector<JointBreak>& out) {
    std::vector<BodyRecord*> solved;
    for (BodyRecord* b : awake.bodies)
        if (b->group && !b->dead && !b->group->bonds.empty()) solved.push_back(b);
    if (solved.empty()) return;
    // The contact impulses on each member, from the manifolds of this sub-step; a member something holds
    // up from below is a support of the estimate.
    std::unordered_map<const BodyRecord*, MemberContacts> contacts;
    for (BodyRecord* c : solved) {
        contacts[c].force.assign(c->group->members.size(), Vec3{});
        contacts[c].held.assign(c->group->members.size(), 0);
    }
    float dt = flight.length;
    for (int i = 0, n = dispatcher->getNumManifolds(); i < n; ++i) {
        const btPersistentManifold& m = *dispatcher->getManifoldByIndexInternal(i);
        for (int side = 0; side < 2; ++side) {
            auto* ref = static_cast<const ObjectRef*>((side ? m.getBody1() : m.getBody0())->getUserPointer());
            if (!ref || ref->kind != ObjectKind::Body || !ref->body->group) continue;
            auto it = contacts.find(ref->body);
            if (it == contacts.end()) continue;
            for (int k = 0; k < m.getNumContacts(); ++k) {
                const btManifoldPoint& p = m.getContactPoint(k);
                int child = side ? p.m_index1 : p.m_index0;
                if (child < 0 || size_t(child) >= it->second.force.size()) continue;
                // Bullet's normal points from body 1 at body 0; friction acts along the two lateral axes.
                btVector3 j = p.m_normalWorldOnB * p.getAppliedImpulse() +
                              p.m_lateralFrictionDir1 * p.m_appliedImpulseLateral1 +
                              p.m_lateralFrictionDir2 * p.m_appliedImpulseLateral2;
                btVector3 onMember = side ? -j : j;
                it->second.force[size_t(child)] += fromBt(onMember) / dt;
                btVector3 n = side ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
                if (p.getAppliedImpulse() > 0 && n.dot(toBt(-gravity)) > 0.5f * float(gravity.length()))
                    it->second.held[size_t(child)] = 1;
            }
        }
    }
    for (BodyRecord* c : solved)
        if (!c->dead) checkChunkWelds(*c, contacts[c], out);
}

void WorldState::checkChunkWelds(BodyRecord& c, const MemberContacts& contacts,
                                 std::vector<JointBreak>& out) {
    Chunk& g = *c.group;
    float dt = flight.length;
    const btRigidBody& rb = *c.rb;
    const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
    btMatrix3x3 toChunk = basis.transpose();
    Vec3 v = fromBt(rb.getLinearVelocity()), w = fromBt(rb.getAngularVelocity());
    Vec3 accel = (v - g.velocityBefore) / dt, turn = (w - g.spinBefore) / dt;
    Vec3 weight = c.applied.useGravity ? gravity : Vec3{};
    std::unordered_map<const BodyRecord*, size_t> slot;
    for (size_t i = 0; i < g.members.size(); ++i)
        slot.emplace(g.members[i], i);
    std::vector<Vec3> force(g.members.size());
    std::vector<char> held = contacts.held;
    // Each member's share of what the chunk's joints hold it by, at the blocks whose welds they stand for.
    for (const JointRecord* l : c.joints) {
        if (!l->isLink || !l->constraint) continue;
        Vec3 f = fromBt(l->a == &c ? l->feedback->m_appliedForceBodyA : l->feedback->m_appliedForceBodyB);
        bool ground = !l->b;
        float total = 0;
        for (const JointRecord* j : l->linked)
            total += std::min(limitsOf(*j).force, 1e9f);
        for (const JointRecord* j : l->linked) {
            auto it = slot.find(j->homeA);
            if (it == slot.end()) it = slot.find(j->homeB);
            if (it == slot.end() || !(total > 0)) continue;
            if (ground) held[it->second] = 1;
            force[it->second] += f * (std::min(limitsOf(*j).force, 1e9f) / total);
        }
    }
    for (size_t i = 0; i < g.members.size(); ++i) {
        BodyRecord& m = *g.members[i];
        float mass = m.applied.mass;
        Vec3 arm = fromBt(basis * toBt(m.inChunkPosition));
        // Relative to the chunk's own motion: what it takes to move the member as the chunk moved it.
        Vec3 moving = accel + cross(turn, arm) + cross(w, cross(w, arm));
        Vec3 load = weight * mass + contacts.force[i] + force[i] + m.pushForce - moving * mass;
        if (flight.done == 0) load += m.pushImpulse / dt;
        StressNode node;
        node.position = m.inChunkPosition;
        // Where the ground (or what it stands on) holds it, it takes whatever reaches it: the contacts
        // under a rigid chunk share its weight as the solver happened to, not as the blocks bear on them.
        if (!held[i]) {
            node.mass = mass;
            node.inertia = m.rb ? meanInertia(*m.rb) : mass / 6;
            node.force = fromBt(toChunk * toBt(load));
        }
        g.stress.setNode(int(i), node);
    }
    g.stress.solve(kStressPasses, dt);
    // New, the chunk's contacts start cold and so does the estimate: it is judged once both have settled,
    // as a new link is.
    if (subSteps <= g.madeIn + kLinkSettling) return;
    bool broke = false;
    for (int k = 0; k < g.stress.bondCount(); ++k) {
        JointRecord& j = *g.bonds[size_t(k)];
        if (j.absorbedIn != &c || j.dead) continue;
        const BondLoad& l = g.stress.load(k);
        float by;
        if (!exceeds(limitsOf(j), {std::sqrt(l.pull * l.pull + l.shear * l.shear), l.moment}, by)) continue;
        dropWeld(j);
        broke = true;
        if (!j.joint) continue;
        scene.destroy(j.joint);
        out.push_back({&j.joint->entity(), by});
    }
    if (broke) moving.push_back(&c);
}

} // namespace destruct::physics
