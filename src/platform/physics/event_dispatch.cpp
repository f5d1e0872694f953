// Step events to components: joint breaks, then trigger phases, then contact begins.
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/internal/contact_tracker.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

namespace destruct::physics {
namespace {

/// Calls `f` on every live component of an entity; components added meanwhile wait for the next event.
template <class F> void tellEntity(Entity* e, F&& f) {
    if (!e || e->destroying()) return;
    // Count taken once, so a component that a handler appends is not reached in this loop.
    size_t n = e->components().size();
    for (size_t i = 0; i < n; ++i) {
        // Looked up by index on every turn, because a handler that adds components can reallocate
        // the list and would leave an iterator dangling.
        Component* c = e->components()[i].get();
        if (!c->destroying() && c->awakened()) f(*c);
    }
}

/// The collider's entity, then its body's entity when that is another one.
template <class F> void tellSide(Collider* collider, Rigidbody* body, F&& f) {
    Entity* own = &collider->entity();
    tellEntity(own, f);
    // Without the inequality test, a collider on its body's own entity would have its components
    // told twice.
    if (body && &body->entity() != own) tellEntity(&body->entity(), f);
}

// Describes the contact from one side: self falling at (0, -5, 0) onto something at rest gets a
// relative velocity of (0, 5, 0).
Collision seenBy(const ContactSide& other, Vec3 selfVelocity, Vec3 impulse, Vec3 point) {
    Collision c;
    c.collider = other.collider;
    c.rigidbody = other.body;
    c.entity = other.body ? &other.body->entity() : &other.collider->entity();
    c.impulse = impulse;
    c.relativeVelocity = other.velocity - selfVelocity;
    c.point = point;
    return c;
}

// A trigger event carries no body, so it is asked of the collider at dispatch time; contacts bring
// theirs along.
void tellTrigger(Collider* self, Collider* other, TriggerPhase phase) {
    tellSide(self, self->attachedRigidbody(), [&](Component& c) {
        switch (phase) {
        case TriggerPhase::Enter:
            c.onTriggerEnter(*other);
            break;
        case TriggerPhase::Stay:
            c.onTriggerStay(*other);
            break;
        case TriggerPhase::Exit:
            c.onTriggerExit(*other);
            break;
        }
    });
}

} // namespace

void dispatchStepEvents(const StepEvents& events) {
    for (const JointBreak& b : events.breaks)
        tellEntity(b.entity, [&](Component& c) { c.onJointBreak(b.force); });
    for (const TriggerEvent& t : events.triggers) {
        tellTrigger(t.a, t.b, t.phase);
        tellTrigger(t.b, t.a, t.phase);
    }
    for (const ContactBegin& c : events.contacts) {
        // Side a is told about b, with b's velocity minus its own.
        Collision forA = seenBy(c.b, c.a.velocity, c.impulseOnA, c.point);
        tellSide(c.a.collider, c.a.body, [&](Component& x) { x.onCollisionEnter(forA); });
        // The impulse is stored as pushed onto a, so b gets the opposite: (0, 10, 0) becomes (0,
        // -10, 0).
        Collision forB = seenBy(c.a, c.b.velocity, -c.impulseOnA, c.point);
        tellSide(c.b.collider, c.b.body, [&](Component& x) { x.onCollisionEnter(forB); });
    }
}

} // namespace destruct::physics
