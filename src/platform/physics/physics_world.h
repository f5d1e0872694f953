// PhysicsWorld: the scene's rigid-body simulation over Bullet, stepped once per engine fixed step.
#pragma once

#include "platform/physics/collision.h"
#include "platform/scene/scene.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace destruct {

namespace physics {
struct WorldState;
} // namespace physics

/// Layers a raycast sees unless told otherwise: all but layer 2 (dissolving fragments).
constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

/// One per scene (`scene.system<PhysicsWorld>()`); made by the first physics component. Each engine
/// fixed step pushes changed components into Bullet, runs Bullet sub-steps of at most 0.02 s over its
/// length, writes moved bodies back into their transforms, then sends joint-break, trigger and contact
/// events.
///
/// With spreading on, a step of several sub-steps runs one of them in the frame it falls due in and one
/// at the start of each following frame; its pose write and events come after its last sub-step, and a
/// frame due a new step first finishes the one in flight. Meanwhile reading a body's motion or sleep
/// finishes the step first (code steers by it), and every change code makes waits, in order, until the
/// step has landed: the simulation is the one it would be without the spread, only seen up to a few
/// frames later.
class PhysicsWorld : public SceneSystem {
  public:
    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    /// m/s^2; (0, -9.81, 0) at first. Bodies that use gravity wake up when it changes.
    Vec3 gravity() const;
    void setGravity(Vec3 g);
    /// Metres: how far apart shapes start to make contact (and triggers to be tested); 0.02 at first.
    float defaultContactOffset() const;
    void setDefaultContactOffset(float metres);
    /// Bodies the world simulates (dynamic and kinematic).
    int bodyCount() const;
    /// Bodies at rest that the simulation skips until something wakes them.
    int sleepingBodyCount() const;
    /// Bullet steps taken since the world was made (a game step runs one or more).
    uint64_t subStepsTaken() const;
    /// Game steps finished (poses written, events told) since the world was made.
    uint64_t stepsTaken() const;

    /// The nearest collider along the ray within maxDistance metres whose entity layer is in layerMask;
    /// triggers only when asked. Sees every change made to components so far, except while a step is in
    /// flight: then it answers from the world as that step has moved it so far, without the changes
    /// waiting for it (colliders added or moved by code since it began are not seen, those removed are
    /// not hit), as pushing them in would change the step.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = kUnlimited,
                                      uint32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = false);
    /// Every collider the ray meets under the same rules, nearest first.
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kUnlimited,
                                       uint32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = false);

    /// Layers 0..31: bodies on layers a and b stop (or start again) colliding with each other.
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool layerCollisionIgnored(int a, int b) const;

    /// The render pose of an interpolating body: its last two step poses blended by the clock's
    /// fixed-step residual. False (outputs untouched) when the entity has no interpolating body.
    bool interpolatedPose(const Entity& bodyEntity, Vec3& position, Quat& rotation) const;

    /// Solver passes over contacts each step (joints take their bodies' own counts); 6 at first.
    int solverIterations() const;
    void setSolverIterations(int iterations);
    /// Bodies at rest fall asleep (on at first; benchmarks switch it off to measure full load).
    bool sleepingEnabled() const;
    void setSleepingEnabled(bool on);
    /// m/s and rad/s below which a body counts as resting, and the game seconds it must rest to sleep.
    void setSleepThresholds(float linear, float angular, float seconds);
    /// A step's sub-steps spread over the frames it spans (off at first; the game scene turns it on,
    /// docs/performance.md); off, each step runs whole.
    bool spreadSubSteps() const;
    void setSpreadSubSteps(bool on);
    /// Welded blocks at rest in one grid cell move as one compound body, its welds judged by a load
    /// estimate (docs/physics.md); off, every weld is a joint of its own. Worlds made later start with
    /// `chunkingByDefault`.
    bool chunking() const;
    void setChunking(bool on);
    static bool chunkingByDefault() { return chunkingByDefault_; }
    static void setChunkingByDefault(bool on) { chunkingByDefault_ = on; }
    /// True while a step's sub-steps are still running over the coming frames.
    bool stepInFlight() const;
    /// Runs `f` now, or, while a step is in flight, right after that step has landed (its poses written,
    /// its events told), in order with the changes waiting for it. Code that acts each frame on what the
    /// physics told it (a body's motion, the bodies a trigger holds) does so through this, and acts on
    /// the step as it would have without the spread.
    void afterStep(std::function<void()> f);

    void beginFrame(Scene& scene) override;
    void fixedStep(Scene& scene, float dt) override;
    void render(Scene& scene) override;
    void addStats(std::map<std::string, double>& stats) const override;

  private:
    friend class Rigidbody;
    friend class Collider;
    friend class Joint;
    friend struct physics::WorldState;
    std::unique_ptr<physics::WorldState> state_;
    static bool chunkingByDefault_;
};

} // namespace destruct
