// WorldState chunk splits: a chunk that lost a member or a weld becomes the parts its welds still hold.
#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/world_state.h"
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <unordered_map>

namespace destruct::physics {
namespace {

int root(std::vector<int>& parent, int i) {
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

/// A member that stays in one of the parts: still there, unchanged.
bool stays(const BodyRecord& m) {
    return !m.dead && !m.parked && m.body && !m.shapeDirty;
}

} // namespace

void WorldState::dropWeld(JointRecord& j) {
    BodyRecord* c = j.absorbedIn;
    j.absorbedIn = nullptr;
    auto& welds = c->group->welds;
    welds.erase(std::remove(welds.begin(), welds.end(), &j), welds.end());
    if (!c->dead) splitDue.push_back(c);
}

void WorldState::splitPending() {
    // Each chunk once, in the order marked; one split may leave another marked chunk already gone.
    std::vector<BodyRecord*> due;
    due.swap(splitDue);
    for (BodyRecord* c : due)
        if (!c->dead && std::find(splitDue.begin(), splitDue.end(), c) == splitDue.end())
            regroup(*c, nullptr);
}

void WorldState::dissolveChunks() {
    for (size_t i = 0; i < chunkBodies.size(); ++i)
        if (!chunkBodies[i]->dead) regroup(*chunkBodies[i], nullptr, false);
}

void WorldState::regroup(BodyRecord& chunk, BodyRecord* lost, bool keepWelds) {
    auto began = std::chrono::steady_clock::now();
    Chunk& g = *chunk.group;
    const btTransform t = chunk.rb->getWorldTransform();
    const Vec3 v = fromBt(chunk.rb->getLinearVelocity()), w = fromBt(chunk.rb->getAngularVelocity());
    const Vec3 centre = fromBt(t.getOrigin());
    // A split changes what holds each part: they all wake to find out.
    const bool sleeping = false;

    std::vector<BodyRecord*> kept;
    std::unordered_map<const BodyRecord*, int> slot;
    for (BodyRecord* m : g.members)
        if (m != lost && stays(*m)) {
            slot.emplace(m, int(kept.size()));
            kept.push_back(m);
        }
    std::vector<int> parent(kept.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<JointRecord*> inner;
    int pieces = int(kept.size());
    for (JointRecord* j : g.welds) {
        auto a = slot.find(j->homeA), b = slot.find(j->homeB);
        if (!keepWelds || j->dead || a == slot.end() || b == slot.end()) continue;
        inner.push_back(j);
        int ra = root(parent, a->second), rb = root(parent, b->second);
        if (ra != rb) --pieces;
        parent[size_t(ra)] = rb;
    }
    if (pieces == 1 && kept.size() == g.members.size() && inner.size() == g.welds.size()) {
        // A weld went but the rest still hold every block: the chunk stays, its estimate starts again.
        resetStress(chunk);
        return;
    }

    // Joints carried by the chunk's body are built again on the parts, holding the poses they held.
    std::vector<JointRecord*> again;
    for (JointRecord* j : std::vector<JointRecord*>(chunk.joints)) {
        again.push_back(j);
        if (j->rider) again.push_back(j->rider);
        again.insert(again.end(), j->linked.begin(), j->linked.end());
        j->rehost = true;
        if (j->rider) j->rider->rehost = true;
        dropConstraint(*j);
    }
    world->removeRigidBody(chunk.rb.get());
    tracker.release(chunk);
    chunk.inWorld = false;
    chunk.dead = true;
    compactPending = true;

    // Every member that leaves moves on as the chunk moved it.
    auto alone = [&](BodyRecord& m) {
        btTransform p = t * toBt(m.inChunkPosition, m.inChunkRotation);
        m.chunk = nullptr;
        m.rb->setWorldTransform(p);
        m.rb->setInterpolationWorldTransform(p);
        m.rb->updateInertiaTensor();
        m.rb->setLinearVelocity(toBt(v + cross(w, fromBt(p.getOrigin()) - centre)));
        m.rb->setAngularVelocity(toBt(w));
        addToWorld(m);
        m.rb->activate(true);
        m.wasActive = true;
        moving.push_back(&m);
    };
    std::unordered_map<int, std::vector<BodyRecord*>> parts;
    std::unordered_map<int, std::vector<JointRecord*>> partWelds;
    std::vector<int> order;
    for (size_t i = 0; i < kept.size(); ++i) {
        int r = root(parent, int(i));
        auto& p = parts[r];
        if (p.empty()) order.push_back(r);
        p.push_back(kept[i]);
    }
    for (JointRecord* j : inner)
        partWelds[root(parent, slot[j->homeA])].push_back(j);
    for (JointRecord* j : g.welds)
        if (!j->dead && (slot.find(j->homeA) == slot.end() || slot.find(j->homeB) == slot.end() ||
                         root(parent, slot[j->homeA]) != root(parent, slot[j->homeB]))) {
            // A weld the split cut holds the parts together as a joint of its own.
            j->absorbedIn = nullptr;
            j->rehost = true;
            listUnbuilt(*j);
            again.push_back(j);
        }
    for (BodyRecord* m : g.members)
        if (m->chunk == &chunk && (m == lost || !stays(*m))) {
            if (m->dead || !m->rb || m->parked || !m->body) {
                m->chunk = nullptr;
                continue;
            }
            alone(*m);
        }
    for (int r : order) {
        std::vector<BodyRecord*>& p = parts[r];
        if (p.size() == 1) {
            alone(*p.front());
            continue;
        }
        for (BodyRecord* m : p)
            m->rb->setWorldTransform(t * toBt(m->inChunkPosition, m->inChunkRotation));
        BodyRecord& part = makeChunk(p, partWelds[r], v, w, centre, sleeping);
        moving.push_back(&part);
    }
    g.members.clear();
    g.welds.clear();
    std::sort(again.begin(), again.end(),
              [](const JointRecord* l, const JointRecord* r) { return l->id < r->id; });
    again.erase(std::unique(again.begin(), again.end()), again.end());
    for (JointRecord* j : again)
        if (!j->dead && !j->constraint && !j->carrier && !j->absorbedIn) syncJoint(*j);
    ++splits;
    splitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

} // namespace destruct::physics
