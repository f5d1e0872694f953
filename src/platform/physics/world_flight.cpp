// WorldState flight: a step's sub-steps run over the frames it spans, and what waits for it to land.
#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/world_state.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace destruct::physics {

void WorldState::advanceFlight(bool stepDue) {
    if (!flight.active) return;
    // Every fixed update sees the last step finished, so a frame due a new step finishes this one.
    if (stepDue) return finishFlight();
    runSubStep();
    if (flight.done == flight.count) land();
}

void WorldState::finishFlight() {
    if (!flight.active) return;
    while (flight.done < flight.count)
        runSubStep();
    land();
}

void WorldState::change(std::function<void()> f) {
    if (flight.active)
        deferred.push_back(std::move(f));
    else
        f();
}

void WorldState::applyDeferred() {
    // Each change lands where it would have without the spread: after the step, before the next sync.
    // A change applied here may itself add to the list (a removal's joints, say): the loop reads on.
    for (size_t i = 0; i < deferred.size(); ++i) {
        std::function<void()> f = std::move(deferred[i]);
        f();
    }
    deferred.clear();
}

void WorldState::keepBodies() {
    for (auto& rec : bodies) {
        BodyRecord& b = *rec;
        if (b.dead || b.parked || (!b.inWorld && !b.chunk)) continue;
        b.inFlight = true;
        const btTransform& tr = b.rb->getWorldTransform();
        b.keptPosition = fromBt(tr.getOrigin());
        b.keptRotation = fromBt(tr.getRotation());
    }
}

void WorldState::notePaths(int subStep) {
    // Only bodies Bullet solved in this sub-step moved; the others keep their last entry.
    for (BodyRecord* b : awake.bodies) {
        if (b->group) notePathsOf(*b, subStep);
        if (b->applied.interpolation != Rigidbody::kInterpolate || b->applied.isKinematic) continue;
        if (b->pathOf != flights) {
            b->pathOf = flights;
            b->path.assign(1, {b->curPosition, b->curRotation});
        }
        while (b->path.size() < size_t(subStep) + 1)
            b->path.push_back(b->path.back());
        const btTransform& tr = b->rb->getWorldTransform();
        b->path.push_back({fromBt(tr.getOrigin()), fromBt(tr.getRotation())});
    }
}

void WorldState::purgeGone() {
    if (gone.empty()) return;
    auto isGone = [&](const void* p) { return p && gone.count(p); };
    std::erase_if(events.breaks, [&](const JointBreak& b) { return isGone(b.entity); });
    std::erase_if(events.triggers, [&](const TriggerEvent& t) { return isGone(t.a) || isGone(t.b); });
    std::erase_if(events.contacts, [&](const ContactBegin& c) {
        return isGone(c.a.collider) || isGone(c.b.collider) || isGone(c.a.body) || isGone(c.b.body);
    });
    gone.clear();
}

JointLimits WorldState::limitsOf(const JointRecord& j) {
    if (!j.joint) return {j.keptBreakForce, j.keptBreakTorque};
    return {j.joint->breakForce, j.joint->breakTorque};
}

} // namespace destruct::physics
