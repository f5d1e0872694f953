// WorldState step: drag, Bullet sub-steps, poses back into transforms, then the step's events.
#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/world_state.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace destruct::physics {

void WorldState::step(float dt, bool mayLinger) {
    if (!(dt > 0)) return;
    if (flight.active) finishFlight();
    sync();
    // A coarse game step (full speed at low physics quality takes 0.07 s) is split into equal Bullet
    // steps of at most kLongestSubStep: longer ones let thin blocks sink into the ground and stacks sag.
    // The game still sees one step: one pose write, one set of events.
    int n = std::max(1, int(std::ceil(dt / kLongestSubStep - 1e-3f)));
    flight = {true,
              mayLinger && spreading && n > 1,
              0,
              n,
              dt / float(n),
              contactOffset,
              sleepSeconds,
              !sleeping,
              scene.clock()};
    if (flight.spread) keepBodies();
    for (auto& rec : bodies) {
        BodyRecord& b = *rec;
        if (b.dead || b.parked || !b.inWorld) continue;
        btRigidBody& rb = *b.rb;
        if (b.applied.isKinematic) {
            // The velocity Bullet is about to derive from the pose the game moved it to.
            b.preVelocity = fromBt(
                (rb.getWorldTransform().getOrigin() - rb.getInterpolationWorldTransform().getOrigin()) / dt);
            continue;
        }
        const btVector3& v = rb.getLinearVelocity();
        b.preVelocity = {v.x(), v.y(), v.z()};
        bool resting =
            v.length2() < kChunkRestSpeed * kChunkRestSpeed && rb.getAngularVelocity().length2() < 0.25f;
        b.restSeconds = resting ? b.restSeconds + dt : 0;
        if (!rb.isActive()) continue;
        float d = b.body->drag, ad = b.body->angularDrag;
        if (d > 0) rb.setLinearVelocity(v * (1 / (1 + d * dt)));
        if (ad > 0) rb.setAngularVelocity(rb.getAngularVelocity() * (1 / (1 + ad * dt)));
    }
    for (auto& rec : chunkBodies)
        if (!rec->dead && rec->inWorld) prepareChunk(*rec, dt);
    events.clear();
    if (n > 1) beginSubSteps();
    if (flight.spread) {
        ++flights;
        runSubStep();
        return;
    }
    while (flight.done < n)
        runSubStep();
    land();
}

void WorldState::runSubStep() {
    // Bullet keeps these as globals; each world sets its own, as its step began, before each sub-step.
    gContactBreakingThreshold = flight.breaking;
    gDeactivationTime = flight.deactivation;
    gDisableDeactivation = flight.noDeactivation;
    int i = flight.done, n = flight.count;
    if (n > 1) prepareSubStep(i, n);
    awake.begin();
    noteChunkMotion();
    world->stepSimulation(flight.length, 0, flight.length);
    moving.insert(moving.end(), awake.bodies.begin(), awake.bodies.end());
    checkJointBreaks(events.breaks);
    clearJointLoads();
    // The parts of chunks that broke move on as separate bodies from the next sub-step.
    splitPending();
    tracker.scan(*this, events, i == n - 1);
    if (flight.spread) notePaths(i);
    ++flight.done;
    ++frameSubSteps;
}

void WorldState::land() {
    bool spread = flight.spread;
    flight.active = false;
    for (auto& c : chunkBodies)
        if (!c->dead)
            for (BodyRecord* m : c->group->members)
                m->pushForce = m->pushImpulse = {};
    for (BodyRecord* b : moving)
        b->movedInFlight = spread && b->body && !b->dead && b->entity->transform().worldStamp() != b->stamp;
    writeBack();
    ++steps;
    if (spread) {
        for (auto& b : bodies)
            b->inFlight = false;
        purgeGone();
    }
    auto told = std::chrono::steady_clock::now();
    if (spread)
        tellUnderStepClock();
    else
        dispatchStepEvents(events);
    eventSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - told).count();
    applyDeferred();
}

namespace {

/// The running times of a clock, not its settings (time scale, step length) nor its frame count.
void copyTimes(Clock& to, const Clock& from) {
    to.time = from.time;
    to.realtimeSinceStartup = from.realtimeSinceStartup;
    to.deltaTime = from.deltaTime;
    to.unscaledDeltaTime = from.unscaledDeltaTime;
    to.fixedTime = from.fixedTime;
    to.fixedResidual = from.fixedResidual;
}

} // namespace

void WorldState::tellUnderStepClock() {
    // The frame's own times come back afterwards; what the handlers set (time scale, step length) stays.
    // Frames are not turned back: a handler's wait for the next frame still ends in the next frame.
    Clock& c = scene.clock();
    Clock now = c;
    copyTimes(c, flight.clock);
    dispatchStepEvents(events);
    copyTimes(c, now);
}

void WorldState::prepareChunk(BodyRecord& c, float dt) {
    // Its members' velocities before the step, for their contacts; the chunk slows by their mean drag.
    btRigidBody& rb = *c.rb;
    const btVector3 v = rb.getLinearVelocity(), w = rb.getAngularVelocity();
    c.preVelocity = fromBt(v);
    float d = 0, ad = 0, m = 0;
    for (BodyRecord* b : c.group->members) {
        if (!b->body) continue;
        b->preVelocity = fromBt(v + w.cross(rb.getWorldTransform().getBasis() * toBt(b->inChunkPosition)));
        d += b->body->drag * b->applied.mass;
        ad += b->body->angularDrag * b->applied.mass;
        m += b->applied.mass;
    }
    if (!rb.isActive() || !(m > 0)) return;
    d /= m;
    ad /= m;
    if (d > 0) rb.setLinearVelocity(v * (1 / (1 + d * dt)));
    if (ad > 0) rb.setAngularVelocity(w * (1 / (1 + ad * dt)));
}

void WorldState::beginSubSteps() {
    sweeps.clear();
    pushes.clear();
    for (auto& rec : chunkBodies) {
        BodyRecord& c = *rec;
        if (c.dead || !c.inWorld) continue;
        const btVector3 &f = c.rb->getTotalForce(), &t = c.rb->getTotalTorque();
        if (!f.isZero() || !t.isZero()) pushes.push_back({&c, fromBt(f), fromBt(t)});
    }
    for (auto& rec : bodies) {
        BodyRecord& b = *rec;
        if (b.dead || b.parked || !b.inWorld) continue;
        btRigidBody& rb = *b.rb;
        if (!b.applied.isKinematic) {
            const btVector3 &f = rb.getTotalForce(), &t = rb.getTotalTorque();
            if (!f.isZero() || !t.isZero()) pushes.push_back({&b, fromBt(f), fromBt(t)});
            continue;
        }
        const btTransform& from = rb.getInterpolationWorldTransform();
        const btTransform& to = rb.getWorldTransform();
        if (from == to) continue;
        sweeps.push_back({&b, fromBt(from.getOrigin()), fromBt(from.getRotation()), fromBt(to.getOrigin()),
                          fromBt(to.getRotation())});
    }
}

void WorldState::prepareSubStep(int i, int n) {
    // Forces the game added act over the whole game step, and Bullet forgets them after each sub-step.
    if (i > 0)
        for (const SubStepPush& p : pushes) {
            p.body->rb->applyCentralForce(toBt(p.force));
            p.body->rb->applyTorque(toBt(p.torque));
        }
    // Bullet derives a kinematic body's velocity from where it was to where it is now, each sub-step.
    float t = float(i + 1) / float(n);
    for (const KinematicSweep& k : sweeps)
        k.body->rb->setWorldTransform(
            toBt(lerp(k.fromPosition, k.toPosition, t), Quat::slerp(k.fromRotation, k.toRotation, t)));
}

void WorldState::writeBack() {
    // Only bodies solved in this step, woken by a break, or written in the last step can have moved or
    // have a last write to make; the rest sleep where they were written.
    ++writeRounds;
    std::erase_if(moving, [&](BodyRecord* b) {
        if (b->listedIn == writeRounds) return true;
        b->listedIn = writeRounds;
        return false;
    });
    // Parents first, so a child body's world pose is written under its parent's new pose.
    std::sort(moving.begin(), moving.end(), [](const BodyRecord* l, const BodyRecord* r) {
        return l->nesting != r->nesting ? l->nesting < r->nesting : l->id < r->id;
    });
    std::erase_if(moving, [&](BodyRecord* b) { return !writeBack(*b); });
}

bool WorldState::writeBack(BodyRecord& b) {
    if (b.group) return writeChunk(b);
    if (b.dead || b.parked || !b.inWorld || !b.body || b.applied.isKinematic) return false;
    bool active = b.rb->isActive();
    bool write = active || b.wasActive;
    b.wasActive = active;
    bool interpolating = b.applied.interpolation == Rigidbody::kInterpolate;
    if (!write) {
        if (interpolating) {
            b.prevPosition = b.curPosition;
            b.prevRotation = b.curRotation;
        }
        return false;
    }
    const btTransform& tr = b.rb->getWorldTransform();
    const btVector3& o = tr.getOrigin();
    writePose(b, {o.x(), o.y(), o.z()}, fromBt(tr.getRotation()));
    return true;
}

void WorldState::writePose(BodyRecord& b, Vec3 p, Quat q) {
    bool interpolating = b.applied.interpolation == Rigidbody::kInterpolate;
    b.prevPosition = interpolating ? b.curPosition : p;
    b.prevRotation = interpolating ? b.curRotation : q;
    b.curPosition = p;
    b.curRotation = q;
    Transform& t = b.entity->transform();
    if (b.movedInFlight) {
        // Code moved it while its step was in flight, from the pose the last step left: the same move is
        // made from where this step leaves it, as it would have been made after the step without the
        // spread, and the next sync takes the result (its stamp stays behind).
        Quat back = b.keptRotation.inverse();
        Vec3 offset = back * (t.position() - b.keptPosition);
        t.setPositionAndRotation(p + q * offset, q * (back * t.rotation()));
        return;
    }
    t.setPositionAndRotation(p, q);
    // Stamps now include this write; only later changes by code count as moves.
    uint64_t ws = t.worldStamp();
    b.stamp = ws;
    for (ColliderRecord* m : b.members)
        m->stamp = ws;
    refreshTriggerPoses(b);
}

} // namespace destruct::physics
