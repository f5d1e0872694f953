// ContactTracker: turns the contact manifolds after a step into contact-begin and trigger events.
#pragma once

#include "platform/core/math.h"
#include "platform/physics/internal/pair_key_set.h"

#include <cstdint>
#include <vector>

namespace destruct {
class Collider;
class Entity;
class Rigidbody;
} // namespace destruct

namespace destruct::physics {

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
class ContactTracker {
  public:
    /// Reads every manifold of the (sub-)step just taken and appends contact begins, and with `triggers`
    /// the trigger phases: those are told once a game step, after its last sub-step.
    void scan(WorldState& world, StepEvents& out, bool triggers);
    /// Drops the pairs of a collider that leaves for good; its partners hear no exit.
    void forget(int colliderId);

  private:
    struct TriggerPair {
        uint64_t key;
        Collider* a;
        Collider* b;
    };
    PairKeySet touching_; // solid pairs touching after the last step
    PairKeySet nextTouching_;
    std::vector<TriggerPair> overlapping_; // sorted by key
    std::vector<TriggerPair> nextOverlapping_;
};

/// Sends a step's events to the components of the entities involved (collider's and body's entity),
/// skipping components that are being removed, including those removed by an earlier handler.
void dispatchStepEvents(const StepEvents& events);

} // namespace destruct::physics
