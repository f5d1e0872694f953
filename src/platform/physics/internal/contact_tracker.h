// ContactTracker: turns the contact manifolds after a step into contact-begin and trigger events.
#pragma once

#include "platform/core/math.h"
#include "platform/physics/internal/pair_key_set.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

class btPersistentManifold;

namespace destruct {
class Collider;
class Entity;
class Rigidbody;
} // namespace destruct

namespace destruct::physics {

struct BodyRecord;
struct WorldState;

/// One side of a contact: its collider, the body it moves with (or null) and its velocity before the step.
struct ContactSide {
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;
    Vec3 velocity{};
};

struct ContactBegin {
    ContactSide a, b;
    Vec3 impulseOnA{}; ///< N s, normal impulse of the step as pushed onto side a
    Vec3 point{};
};

enum class TriggerPhase { Enter, Stay, Exit };

/// A collider pair with at least one trigger; both sides hear it.
struct TriggerEvent {
    Collider* a = nullptr;
    Collider* b = nullptr;
    TriggerPhase phase = TriggerPhase::Enter;
};

struct JointBreak {
    Entity* entity = nullptr;
    float force = 0; ///< newtons, or newton-metres when the torque broke it
};

/// Everything one step has to tell the game, in the order it is told.
struct StepEvents {
    std::vector<JointBreak> breaks;
    std::vector<TriggerEvent> triggers;
    std::vector<ContactBegin> contacts;
    void clear() {
        breaks.clear();
        triggers.clear();
        contacts.clear();
    }
};

/// Keeps the collider pairs that touched (and overlapped) after the last step, to tell what is new.
/// A pair whose two sides slept through the whole sub-step (static objects always do) kept its manifold
/// exactly as it was, so it is not read: its key is held from the sub-step it fell asleep in until one
/// of its bodies wakes or leaves the world, and scanning costs what the awake pairs cost.
class ContactTracker {
  public:
    /// Reads the manifolds of the (sub-)step just taken and appends contact begins, and with `triggers`
    /// the trigger phases: those are told once a game step, after its last sub-step.
    void scan(WorldState& world, StepEvents& out, bool triggers);
    /// Drops the pairs of a collider that leaves for good; its partners hear no exit.
    void forget(int colliderId);
    /// The body's manifolds are gone (it left Bullet's world) or live again (it woke): its held pairs
    /// count only if the scan meets them again.
    void release(BodyRecord& body);

  private:
    struct TriggerPair {
        uint64_t key;
        Collider* a;
        Collider* b;
    };
    /// Files the pair of a manifold that has just fallen asleep touching.
    void hold(const WorldState& world, const btPersistentManifold& m);
    /// Trigger pairs seen this step against the last: new ones enter, kept ones stay, gone ones exit.
    void sendTriggerPhases(StepEvents& out);

    PairKeySet touching_; // solid pairs of awake manifolds touching after the last step
    PairKeySet nextTouching_;
    std::unordered_set<uint64_t> held_;    // solid pairs touching when they fell asleep, still asleep
    std::vector<uint64_t> lateRelease_;    // held pairs of chunks woken in the last sub-step
    std::vector<TriggerPair> overlapping_; // sorted by key
    std::vector<TriggerPair> nextOverlapping_;
};

/// Sends a step's events to the components of the entities involved (collider's and body's entity),
/// skipping components that are being removed, including those removed by an earlier handler.
void dispatchStepEvents(const StepEvents& events);

} // namespace destruct::physics
