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

PhysicsWorld::PhysicsWorld(Scene& scene) : state_(std::make_unique<physics::WorldState>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const {
    return state_->gravity;
}
void PhysicsWorld::setGravity(Vec3 g) {
    state_->setWorldGravity(g);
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
    for (auto& b : state_->bodies)
        n += b->inWorld && b->rb->getActivationState() == ISLAND_SLEEPING;
    return n;
}

uint64_t PhysicsWorld::subStepsTaken() const {
    return state_->subSteps;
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
    if (state_->layers.collide(a, b) == !ignore) return;
    state_->layers.set(a, b, !ignore);
    // Pairs already found were filtered by the old rule: objects on those layers enter the broadphase anew.
    for (auto& r : state_->bodies)
        if (r->inWorld && (r->ref.layer == a || r->ref.layer == b)) state_->reAdd(*r);
    for (auto& c : state_->colliders) {
        if (!c->inWorld || (c->ref.layer != a && c->ref.layer != b)) continue;
        state_->removeObject(*c);
        c->dirty = true; // back in at the next sync
    }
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
    position = lerp(b.prevPosition, b.curPosition, t);
    rotation = Quat::slerp(b.prevRotation, b.curRotation, t);
    return true;
}

int PhysicsWorld::solverIterations() const {
    return state_->iterations;
}

void PhysicsWorld::setSolverIterations(int iterations) {
    state_->iterations = std::clamp(iterations, 1, 255);
    state_->world->getSolverInfo().m_numIterations = state_->iterations;
}

bool PhysicsWorld::sleepingEnabled() const {
    return state_->sleeping;
}

void PhysicsWorld::setSleepingEnabled(bool on) {
    state_->sleeping = on;
    if (!on)
        for (auto& b : state_->bodies)
            if (b->inWorld && !b->applied.isKinematic) b->rb->activate(true);
}

void PhysicsWorld::setSleepThresholds(float linear, float angular, float seconds) {
    state_->sleepLinear = std::max(linear, 0.0f);
    state_->sleepAngular = std::max(angular, 0.0f);
    state_->sleepSeconds = std::max(seconds, 0.0f);
    for (auto& b : state_->bodies)
        if (b->rb) state_->applySleepThresholds(*b);
}

void PhysicsWorld::fixedStep(Scene&, float dt) {
    state_->step(dt);
}

void PhysicsWorld::addStats(std::map<std::string, double>& stats) const {
    // Walked here, when `stat` asks, rather than kept up every step.
    int bodies = bodyCount(), asleep = sleepingBodyCount();
    stats["bodies"] = bodies;
    stats["bodiesAsleep"] = asleep;
    stats["bodiesAwake"] = bodies - asleep;
    int joints = 0;
    for (auto& j : state_->joints)
        joints += j->constraint != nullptr;
    stats["joints"] = joints;
    int touching = 0;
    btDispatcher& d = *state_->dispatcher;
    for (int i = 0, n = d.getNumManifolds(); i < n; ++i)
        touching += d.getManifoldByIndexInternal(i)->getNumContacts() > 0;
    stats["contacts"] = touching;
    // Counted since the scene began; `stat` shows them since its last reset.
    stats["total.physicsSteps"] = double(state_->steps);
    stats["total.physicsSubSteps"] = double(state_->subSteps);
    stats["total.physicsEventsMs"] = state_->eventSeconds * 1e3;
}

} // namespace destruct
