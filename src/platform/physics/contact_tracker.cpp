// ContactTracker: compares the collider pairs touching after this step with those after the last one.
#include "platform/physics/internal/contact_tracker.h"

#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/world_state.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace destruct::physics {
namespace {

uint64_t pairKey(int a, int b) {
    auto lo = uint64_t(uint32_t(std::min(a, b))), hi = uint64_t(uint32_t(std::max(a, b)));
    return lo << 32 | hi;
}

const ObjectRef* refOf(const btCollisionObject* o) {
    return static_cast<const ObjectRef*>(o->getUserPointer());
}

/// The collider id of one side: most objects stand for one collider and carry its id themselves.
int idOf(const WorldState& w, const btCollisionObject* o, int childIndex) {
    if (int id = o->getUserIndex3()) return id;
    ColliderRecord* rec = w.colliderOf(o, childIndex);
    return rec ? rec->id : 0;
}

bool isTrigger(const btCollisionObject* o) {
    return uint32_t(o->getUserIndex()) & FilterWord::kTrigger;
}

ContactSide sideOf(const ObjectRef& ref, ColliderRecord& c) {
    ContactSide s;
    s.collider = c.collider;
    if (ref.kind == ObjectKind::Body) {
        // A chunk's side is the member block whose collider touched.
        const BodyRecord* b = ref.body->group && c.compoundOf ? c.compoundOf : ref.body;
        s.body = b->body;
        s.velocity = b->preVelocity;
    }
    return s;
}

constexpr uint64_t kAlwaysAwake = ~uint64_t(0);

/// The last sub-step in which Bullet may have changed this side's manifolds: static objects never
/// move, triggers and kinematic bodies are always tested, a dynamic body when it was last solved.
uint64_t lastAwake(const ObjectRef* r) {
    if (!r) return kAlwaysAwake;
    switch (r->kind) {
    case ObjectKind::Static:
        return 0;
    case ObjectKind::Body:
        return r->dynamic ? r->awakeIn : kAlwaysAwake;
    default:
        return kAlwaysAwake;
    }
}

/// A new touch: the impulse the manifold's points pushed A with, at their mean point.
ContactBegin contactBegin(const btPersistentManifold& m, ContactSide a, ContactSide b) {
    ContactBegin ev;
    ev.a = a;
    ev.b = b;
    btVector3 impulse(0, 0, 0), point(0, 0, 0);
    for (int k = 0; k < m.getNumContacts(); ++k) {
        const btManifoldPoint& p = m.getContactPoint(k);
        impulse += p.m_normalWorldOnB * p.getAppliedImpulse();
        point += (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
    }
    ev.impulseOnA = fromBt(impulse);
    ev.point = fromBt(point / btScalar(m.getNumContacts()));
    return ev;
}

bool overlaps(const btPersistentManifold& m) {
    for (int k = 0; k < m.getNumContacts(); ++k)
        if (m.getContactPoint(k).getDistance() <= 0) return true;
    return false;
}

} // namespace

void ContactTracker::scan(WorldState& w, StepEvents& out, bool triggers) {
    btDispatcher& d = *w.dispatcher;
    const uint64_t now = w.awake.subStep;
    nextTouching_.reset(touching_.size() + 64);
    nextOverlapping_.clear();
    for (int i = 0, n = d.getNumManifolds(); i < n; ++i) {
        const btPersistentManifold& m = *d.getManifoldByIndexInternal(i);
        if (m.getNumContacts() == 0) continue;
        // A body solved in the sub-step before this one was still awake when this one's collision pass
        // ran; one solved in neither slept through it, and so did this manifold.
        uint64_t last = std::max(lastAwake(refOf(m.getBody0())), lastAwake(refOf(m.getBody1())));
        if (last != kAlwaysAwake && last + 2 <= now) {
            if (last + 2 == now) hold(w, m);
            continue;
        }
        const btCollisionObject* o0 = m.getBody0();
        const btCollisionObject* o1 = m.getBody1();
        const btManifoldPoint& first = m.getContactPoint(0);
        int id0 = idOf(w, o0, first.m_index0);
        int id1 = idOf(w, o1, first.m_index1);
        if (id0 == 0 || id1 == 0) continue;
        uint64_t key = pairKey(id0, id1);
        bool trigger = isTrigger(o0) || isTrigger(o1);
        if (trigger && !triggers) continue;
        // Only pairs that changed need our records: new contacts and trigger overlaps.
        if (!trigger && (!nextTouching_.insert(key) || touching_.contains(key) || held_.count(key))) continue;
        const ObjectRef* r0 = refOf(o0);
        const ObjectRef* r1 = refOf(o1);
        ColliderRecord* c0 = w.colliderOf(o0, first.m_index0);
        ColliderRecord* c1 = w.colliderOf(o1, first.m_index1);
        if (!r0 || !r1 || !c0 || !c1 || !c0->collider || !c1->collider) continue;
        if (trigger) {
            if (overlaps(m)) nextOverlapping_.push_back({key, c0->collider, c1->collider});
            continue;
        }
        out.contacts.push_back(contactBegin(m, sideOf(*r0, *c0), sideOf(*r1, *c1)));
    }
    touching_.swap(nextTouching_);
    for (uint64_t key : lateRelease_)
        held_.erase(key);
    lateRelease_.clear();
    for (BodyRecord* b : w.awake.woken) {
        if (!b->freshManifolds) {
            release(*b);
            continue;
        }
        // A chunk made asleep has no manifolds yet: its members' resting contacts come back in the
        // collision pass after it wakes, and are held until that pass has found them.
        b->freshManifolds = false;
        lateRelease_.insert(lateRelease_.end(), b->heldKeys.begin(), b->heldKeys.end());
        b->heldKeys.clear();
    }
    if (triggers) sendTriggerPhases(out);
}

void ContactTracker::sendTriggerPhases(StepEvents& out) {
    auto byKey = [](const TriggerPair& a, const TriggerPair& b) { return a.key < b.key; };
    std::stable_sort(nextOverlapping_.begin(), nextOverlapping_.end(), byKey);
    nextOverlapping_.erase(
        std::unique(nextOverlapping_.begin(), nextOverlapping_.end(),
                    [](const TriggerPair& a, const TriggerPair& b) { return a.key == b.key; }),
        nextOverlapping_.end());
    // Walk both sorted lists: new keys enter, shared keys stay, vanished keys exit.
    size_t i = 0, j = 0;
    while (i < nextOverlapping_.size() || j < overlapping_.size()) {
        if (j == overlapping_.size() ||
            (i < nextOverlapping_.size() && nextOverlapping_[i].key < overlapping_[j].key)) {
            out.triggers.push_back({nextOverlapping_[i].a, nextOverlapping_[i].b, TriggerPhase::Enter});
            ++i;
        } else if (i == nextOverlapping_.size() || overlapping_[j].key < nextOverlapping_[i].key) {
            out.triggers.push_back({overlapping_[j].a, overlapping_[j].b, TriggerPhase::Exit});
            ++j;
        } else {
            out.triggers.push_back({nextOverlapping_[i].a, nextOverlapping_[i].b, TriggerPhase::Stay});
            ++i;
            ++j;
        }
    }
    overlapping_.swap(nextOverlapping_);
}

void ContactTracker::hold(const WorldState& w, const btPersistentManifold& m) {
    const btManifoldPoint& first = m.getContactPoint(0);
    int id0 = idOf(w, m.getBody0(), first.m_index0);
    int id1 = idOf(w, m.getBody1(), first.m_index1);
    if (id0 == 0 || id1 == 0) return;
    uint64_t key = pairKey(id0, id1);
    if (!held_.insert(key).second) return;
    for (const ObjectRef* r : {refOf(m.getBody0()), refOf(m.getBody1())})
        if (r->kind == ObjectKind::Body) r->body->heldKeys.push_back(key);
}

void ContactTracker::release(BodyRecord& body) {
    // The other side may still list a key; dropping it again when that side wakes is harmless, as the
    // pair is awake then.
    for (uint64_t key : body.heldKeys)
        held_.erase(key);
    body.heldKeys.clear();
}

void ContactTracker::forget(int colliderId) {
    auto id = uint64_t(uint32_t(colliderId));
    std::erase_if(overlapping_,
                  [id](const TriggerPair& p) { return (p.key >> 32) == id || (p.key & 0xffffffffu) == id; });
}

} // namespace destruct::physics
