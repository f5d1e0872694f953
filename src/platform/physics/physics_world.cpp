// PhysicsWorld: the public face of the simulation; forwards to WorldState.
#include "platform/physics/physics_world.h"

#include "platform/core/assert.h"
#include "platform/physics/internal/world_state.h"
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace destruct {
namespace {

bool isLayer(int layer) {
    return layer >= 0 && layer <= 31;
}

} // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : state_(std::make_unique<physics::WorldState>(scene)) {
    state_->chunking = chunkingByDefault_;
}

bool PhysicsWorld::chunkingByDefault_ = false;
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const {
    return state_->gravity;
}
void PhysicsWorld::setGravity(Vec3 g) {
    state_->change([s = state_.get(), g] { s->setWorldGravity(g); });
}

float PhysicsWorld::defaultContactOffset() const {
    return state_->contactOffset;
}
void PhysicsWorld::setDefaultContactOffset(float metres) {
    state_->contactOffset = std::max(metres, 1e-4f);
}

int PhysicsWorld::bodyCount() const {
    int n = 0;
    for (auto& b : state_->bodies)
        n += !b->dead && !b->parked;
    return n;
}

int PhysicsWorld::sleepingBodyCount() const {
    int n = 0;
    // As for a body's own getters: the step in flight is finished first.
    state_->finishFlight();
    for (auto& b : state_->bodies)
        n += !b->dead && !b->parked && physics::WorldState::asleep(*b);
    return n;
}

uint64_t PhysicsWorld::subStepsTaken() const {
    return state_->subSteps;
}

uint64_t PhysicsWorld::stepsTaken() const {
    return state_->steps;
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                uint32_t layerMask, bool hitTriggers) {
    auto hits = state_->raycast(origin, direction, maxDistance, layerMask, hitTriggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 uint32_t layerMask, bool hitTriggers) {
    return state_->raycast(origin, direction, maxDistance, layerMask, hitTriggers, true);
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (!DESTRUCT_ASSERT(isLayer(a) && isLayer(b), "layers are 0 to 31")) return;
    state_->change([s = state_.get(), a, b, ignore] {
        if (s->layers.collide(a, b) == !ignore) return;
        s->layers.set(a, b, !ignore);
        // Pairs already found were filtered by the old rule: objects on those layers enter the broadphase
        // anew.
        for (auto& r : s->bodies)
            if (r->inWorld && (r->ref.layer == a || r->ref.layer == b)) s->reAdd(*r);
        for (auto& c : s->colliders) {
            if (!c->inWorld || (c->ref.layer != a && c->ref.layer != b)) continue;
            s->removeObject(*c);
            c->dirty = true; // back in at the next sync
        }
    });
}

bool PhysicsWorld::layerCollisionIgnored(int a, int b) const {
    // No rule was ever set for a layer that does not exist.
    if (!DESTRUCT_ASSERT(isLayer(a) && isLayer(b), "layers are 0 to 31")) return false;
    return !state_->layers.collide(a, b);
}

bool PhysicsWorld::interpolatedPose(const Entity& bodyEntity, Vec3& position, Quat& rotation) const {
    auto it = state_->bodyByEntity.find(bodyEntity.id());
    if (it == state_->bodyByEntity.end()) return false;
    const physics::BodyRecord& b = *it->second;
    if (b.parked || !b.posed || b.applied.interpolation != Rigidbody::kInterpolate || b.applied.isKinematic)
        return false;
    const Clock& clock = state_->scene.clock();
    float t = clock.fixedDeltaTime > 0 ? float(clock.fixedResidual / clock.fixedDeltaTime) : 1.0f;
    t = clamp01(t);
    const physics::WorldState::Flight& f = state_->flight;
    if (f.spread && state_->flights > 0) {
        // The latest step was spread: follow its sub-steps as they come (the same path after it lands),
        // waiting at the newest one rather than running ahead of the simulation.
        if (b.pathOf != state_->flights) {
            position = b.curPosition;
            rotation = b.curRotation;
            return true;
        }
        size_t last = std::min(b.path.size() - 1, size_t(f.done));
        float u = std::min(t * float(f.count), float(f.done));
        size_t i = std::min(size_t(u), last);
        size_t j = std::min(i + 1, last);
        float k = i == j ? 0.0f : u - float(i);
        position = lerp(b.path[i].first, b.path[j].first, k);
        rotation = Quat::slerp(b.path[i].second, b.path[j].second, k);
        return true;
    }
    position = lerp(b.prevPosition, b.curPosition, t);
    rotation = Quat::slerp(b.prevRotation, b.curRotation, t);
    return true;
}

int PhysicsWorld::solverIterations() const {
    return state_->iterations;
}

void PhysicsWorld::setSolverIterations(int iterations) {
    state_->change([s = state_.get(), n = std::clamp(iterations, 1, 255)] {
        s->iterations = n;
        s->world->getSolverInfo().m_numIterations = n;
    });
}

bool PhysicsWorld::sleepingEnabled() const {
    return state_->sleeping;
}

void PhysicsWorld::setSleepingEnabled(bool on) {
    state_->change([s = state_.get(), on] {
        s->sleeping = on;
        if (!on)
            for (auto& b : s->bodies)
                if (b->inWorld && !b->applied.isKinematic) b->rb->activate(true);
    });
}

void PhysicsWorld::setSleepThresholds(float linear, float angular, float seconds) {
    state_->change([s = state_.get(), linear, angular, seconds] {
        s->sleepLinear = std::max(linear, 0.0f);
        s->sleepAngular = std::max(angular, 0.0f);
        s->sleepSeconds = std::max(seconds, 0.0f);
        for (auto& b : s->bodies)
            if (b->rb) s->applySleepThresholds(*b);
    });
}

bool PhysicsWorld::spreadSubSteps() const {
    return state_->spreading;
}

void PhysicsWorld::setSpreadSubSteps(bool on) {
    // A step already in flight still lands over its frames; the next one runs whole.
    state_->spreading = on;
}

bool PhysicsWorld::chunking() const {
    return state_->chunking;
}

void PhysicsWorld::setChunking(bool on) {
    state_->change([s = state_.get(), on] {
        s->chunking = on;
        s->formDue = on;
        if (!on) s->dissolveChunks();
    });
}

bool PhysicsWorld::stepInFlight() const {
    return state_->inFlight();
}

void PhysicsWorld::afterStep(std::function<void()> f) {
    state_->change(std::move(f));
}

void PhysicsWorld::beginFrame(Scene& scene) {
    state_->advanceFlight(scene.clock().fixedStepDue());
}

void PhysicsWorld::fixedStep(Scene& scene, float dt) {
    // Only the frame's last step may run on into the next frames: the fixed update of another step in
    // this frame must see this one finished.
    state_->step(dt, !scene.clock().fixedStepDue());
}

void PhysicsWorld::render(Scene&) {
    int& n = state_->frameSubSteps;
    if (n > 0) ++state_->subStepFrames[size_t(std::min(n, 4) - 1)];
    n = 0;
}

void PhysicsWorld::addStats(std::map<std::string, double>& stats) const {
    // Walked here, when `stat` asks, rather than kept up every step; a step in flight is counted as it
    // stands, not finished, so that asking does not change the frames measured.
    int bodies = bodyCount(), asleep = 0;
    for (auto& b : state_->bodies)
        asleep += !b->dead && !b->parked && physics::WorldState::asleep(*b);
    stats["bodies"] = bodies;
    stats["bodiesAsleep"] = asleep;
    stats["bodiesAwake"] = bodies - asleep;
    int joints = 0;
    for (auto& j : state_->joints)
        joints += j->constraint != nullptr;
    for (auto& j : state_->links)
        joints += j->constraint != nullptr;
    stats["joints"] = joints;
    int chunks = 0, members = 0;
    for (auto& c : state_->chunkBodies)
        if (!c->dead) {
            ++chunks;
            members += int(c->group->members.size());
        }
    stats["chunks"] = chunks;
    stats["chunkMembers"] = members;
    stats["total.chunkSplits"] = double(state_->splits);
    stats["total.chunkSplitMs"] = state_->splitSeconds * 1e3;
    int touching = 0;
    btDispatcher& d = *state_->dispatcher;
    for (int i = 0, n = d.getNumManifolds(); i < n; ++i)
        touching += d.getManifoldByIndexInternal(i)->getNumContacts() > 0;
    stats["contacts"] = touching;
    // Counted since the scene began; `stat` shows them since its last reset.
    stats["total.physicsSteps"] = double(state_->steps);
    stats["total.physicsSubSteps"] = double(state_->subSteps);
    stats["total.physicsEventsMs"] = state_->eventSeconds * 1e3;
    // Frames by the Bullet sub-steps they ran: spread, nearly all are 1.
    const char* names[] = {"1", "2", "3", "4+"};
    for (size_t i = 0; i < 4; ++i)
        stats[std::string("total.physicsSubStepFrames.") + names[i]] = double(state_->subStepFrames[i]);
}

} // namespace destruct
