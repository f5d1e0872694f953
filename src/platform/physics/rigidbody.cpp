// Rigidbody: fields, velocities and the four force modes, straight on the Bullet body.
#include "platform/physics/rigidbody.h"

#include "platform/core/assert.h"
#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/world_state.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

#include <btBulletDynamicsCommon.h>
#include <cmath>

namespace destruct {

Vec3 explosionPush(float force, Vec3 centre, float radius, float upwardsModifier, Vec3 bodyPosition) {
    if (!(radius > 0)) return {};
    Vec3 from = centre - Vec3{0, upwardsModifier, 0};
    Vec3 d = bodyPosition - from;
    float x = d.length();
    if (x >= radius) return {};
    Vec3 dir = x > 1e-6f ? d / x : Vec3::up();
    return dir * (force * (1 - x / radius));
}

namespace {
btRigidBody* bulletBody(physics::BodyRecord* r) {
    return r ? r->rb.get() : nullptr;
}

/// One infinite or NaN push spreads through every body it touches in the next step.
bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

using Motion = physics::WorldState::MemberMotion;

/// On a chunk member, a push acts on the chunk at the member's centre, as its welds would pass it on.
void applyForce(Motion m, physics::BodyRecord& r, btVector3 f, float mass, ForceMode mode) {
    btRigidBody& rb = *m.rb;
    // A chunk member's push is a load its welds pass on to the rest of the chunk.
    if (m.member) {
        bool over = mode == ForceMode::Force || mode == ForceMode::Acceleration;
        float k = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange ? mass : 1.0f;
        (over ? r.pushForce : r.pushImpulse) += physics::fromBt(f) * k;
    }
    btVector3 arm = physics::toBt(m.arm);
    bool member = m.member;
    switch (mode) {
    case ForceMode::Force:
        member ? rb.applyForce(f, arm) : rb.applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        member ? rb.applyForce(f * mass, arm) : rb.applyCentralForce(f * mass);
        break;
    case ForceMode::Impulse:
        member ? rb.applyImpulse(f, arm) : rb.applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        if (member)
            rb.applyImpulse(f * mass, arm);
        else
            rb.setLinearVelocity(rb.getLinearVelocity() + f);
        break;
    }
    rb.activate(true);
}

void applyTorque(btRigidBody& rb, btVector3 t, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force:
        rb.applyTorque(t);
        break;
    case ForceMode::Acceleration: {
        // Torque that gives this angular acceleration: I_world * a, with I_world = R I_local R^T.
        const btMatrix3x3& r = rb.getWorldTransform().getBasis();
        rb.applyTorque(r * (rb.getLocalInertia() * (r.transpose() * t)));
        break;
    }
    case ForceMode::Impulse:
        rb.applyTorqueImpulse(t);
        break;
    case ForceMode::VelocityChange:
        rb.setAngularVelocity(rb.getAngularVelocity() + t);
        break;
    }
    rb.activate(true);
}

/// A body's motion read while its step is in flight is the motion that step leaves: the step is finished
/// first, so code that steers by it (a rocket's thrust held under its top speed) decides as it would
/// without the spread. Only such a read costs the frame the rest of the step.
void landForRead(const Rigidbody& self, physics::BodyRecord* r) {
    if (r && r->inFlight) physics::WorldState::of(self, false)->finishFlight();
}

/// Runs `f` on the Bullet body now, or once the step in flight has landed: a change from code lands
/// after the step, where it would have without the spread. The record outlives the wait.
template <class F> void onBody(const Rigidbody& self, physics::BodyRecord* r, F f) {
    if (!r->inFlight) return f(physics::WorldState::motionOf(*r));
    physics::WorldState::of(self, false)->change([r, f] {
        if (r->rb) f(physics::WorldState::motionOf(*r));
    });
}

/// The Bullet body that moves this one (its chunk's, for a chunk member).
btRigidBody* movingBody(physics::BodyRecord* r) {
    return r ? physics::WorldState::motionOf(*r).rb : nullptr;
}
} // namespace

void Rigidbody::visitFields(FieldVisitor& v) {
    v.field("mass", mass);
    v.field("drag", drag);
    v.field("angularDrag", angularDrag);
    v.field("useGravity", useGravity);
    v.field("isKinematic", isKinematic);
    v.field("interpolation", interpolation);
    v.field("collisionDetection", collisionDetection);
    v.field("solverIterations", solverIterations);
}

void Rigidbody::onEnable() {
    if (auto* w = physics::WorldState::of(*this, true)) w->addBody(*this);
}

void Rigidbody::onDisable() {
    if (auto* w = physics::WorldState::of(*this, false)) w->removeBody(*this);
}

Vec3 Rigidbody::velocity() const {
    landForRead(*this, record_);
    if (!bulletBody(record_)) return velocity_;
    Motion m = physics::WorldState::motionOf(*record_);
    return physics::fromBt(m.rb->getLinearVelocity()) +
           cross(physics::fromBt(m.rb->getAngularVelocity()), m.arm);
}

void Rigidbody::setVelocity(Vec3 v) {
    if (!DESTRUCT_ASSERT(finite(v), "a velocity that is not finite")) return;
    if (!bulletBody(record_)) {
        velocity_ = v;
        return;
    }
    onBody(*this, record_, [v](Motion m) {
        // A chunk member takes its chunk along: the chunk's motion at the member becomes v.
        m.rb->setLinearVelocity(physics::toBt(v - cross(physics::fromBt(m.rb->getAngularVelocity()), m.arm)));
        m.rb->activate(true);
    });
}

Vec3 Rigidbody::angularVelocity() const {
    landForRead(*this, record_);
    if (auto* rb = movingBody(record_)) return physics::fromBt(rb->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (!DESTRUCT_ASSERT(finite(w), "an angular velocity that is not finite")) return;
    if (!bulletBody(record_)) {
        angularVelocity_ = w;
        return;
    }
    onBody(*this, record_, [w](Motion m) {
        m.rb->setAngularVelocity(physics::toBt(w));
        m.rb->activate(true);
    });
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    if (isKinematic || !DESTRUCT_ASSERT(finite(f), "a force that is not finite")) return;
    float m = std::max(mass, 1e-4f);
    if (!bulletBody(record_)) {
        // Without a world only the at-once modes have anything to change.
        if (mode == ForceMode::Impulse) velocity_ += f / m;
        if (mode == ForceMode::VelocityChange) velocity_ += f;
        return;
    }
    physics::WorldState* w = physics::WorldState::of(*this, false);
    physics::BodyRecord* r = record_;
    onBody(*this, r, [w, r, f, m, mode](Motion mo) {
        w->refreshFields(*r);
        applyForce(mo, *r, physics::toBt(f), m, mode);
    });
}

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
    if (isKinematic || !DESTRUCT_ASSERT(finite(t), "a torque that is not finite")) return;
    if (!bulletBody(record_)) {
        if (mode == ForceMode::VelocityChange) angularVelocity_ += t;
        return;
    }
    physics::WorldState* w = physics::WorldState::of(*this, false);
    physics::BodyRecord* r = record_;
    onBody(*this, r, [w, r, t, mode](Motion m) {
        w->refreshFields(*r);
        applyTorque(*m.rb, physics::toBt(t), mode);
    });
}

void Rigidbody::addRelativeTorque(Vec3 t, ForceMode mode) {
    if (!record_ || !record_->inFlight) {
        btRigidBody* rb = movingBody(record_);
        Quat q = rb ? physics::fromBt(rb->getOrientation()) : transform().rotation();
        return addTorque(q * t, mode);
    }
    // The body's axes as the step in flight leaves them, when the torque lands.
    if (isKinematic || !DESTRUCT_ASSERT(finite(t), "a torque that is not finite")) return;
    physics::WorldState* w = physics::WorldState::of(*this, false);
    physics::BodyRecord* r = record_;
    onBody(*this, r, [w, r, t, mode](Motion m) {
        w->refreshFields(*r);
        applyTorque(*m.rb, physics::toBt(physics::fromBt(m.rb->getOrientation()) * t), mode);
    });
}

void Rigidbody::addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!record_ || !record_->inFlight) {
        btRigidBody* rb = movingBody(record_);
        Vec3 p =
            rb ? physics::fromBt(rb->getCenterOfMassPosition()) + physics::WorldState::motionOf(*record_).arm
               : transform().position();
        Vec3 push = explosionPush(force, centre, radius, upwardsModifier, p);
        if (push.sqrLength() > 0) addForce(push, mode);
        return;
    }
    // Pushed from where the step in flight leaves the body, when the push lands.
    if (isKinematic || !DESTRUCT_ASSERT(finite(centre), "an explosion centre that is not finite")) return;
    float m = std::max(mass, 1e-4f);
    physics::WorldState* w = physics::WorldState::of(*this, false);
    physics::BodyRecord* r = record_;
    onBody(*this, r, [w, r, force, centre, radius, upwardsModifier, m, mode](Motion mo) {
        Vec3 push = explosionPush(force, centre, radius, upwardsModifier,
                                  physics::fromBt(mo.rb->getCenterOfMassPosition()) + mo.arm);
        if (!(push.sqrLength() > 0) || !finite(push)) return;
        w->refreshFields(*r);
        applyForce(mo, *r, physics::toBt(push), m, mode);
    });
}

bool Rigidbody::isSleeping() const {
    landForRead(*this, record_);
    btRigidBody* rb = movingBody(record_);
    return rb && rb->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wakeUp() {
    if (!bulletBody(record_)) return;
    onBody(*this, record_, [](Motion m) { m.rb->activate(true); });
}

DESTRUCT_REGISTER_COMPONENT(Rigidbody);

} // namespace destruct
