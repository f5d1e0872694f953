// Rigidbody: fields, velocities and the four force modes, straight on the Bullet body.
#include "platform/physics/rigidbody.h"

#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/world_state.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

#include <btBulletDynamicsCommon.h>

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
    if (auto* rb = bulletBody(record_)) return physics::fromBt(rb->getLinearVelocity());
    return velocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
    if (auto* rb = bulletBody(record_)) {
        rb->setLinearVelocity(physics::toBt(v));
        rb->activate(true);
    } else {
        velocity_ = v;
    }
}

Vec3 Rigidbody::angularVelocity() const {
    if (auto* rb = bulletBody(record_)) return physics::fromBt(rb->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (auto* rb = bulletBody(record_)) {
        rb->setAngularVelocity(physics::toBt(w));
        rb->activate(true);
    } else {
        angularVelocity_ = w;
    }
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    if (isKinematic) return;
    btRigidBody* rb = bulletBody(record_);
    if (!rb) {
        // Without a world only the at-once modes have anything to change.
        if (mode == ForceMode::Impulse) velocity_ += f / std::max(mass, 1e-4f);
        if (mode == ForceMode::VelocityChange) velocity_ += f;
        return;
    }
    physics::WorldState::of(*this, false)->refreshFields(*record_);
    switch (mode) {
    case ForceMode::Force:
        rb->applyCentralForce(physics::toBt(f));
        break;
    case ForceMode::Acceleration:
        rb->applyCentralForce(physics::toBt(f * std::max(mass, 1e-4f)));
        break;
    case ForceMode::Impulse:
        rb->applyCentralImpulse(physics::toBt(f));
        break;
    case ForceMode::VelocityChange:
        rb->setLinearVelocity(rb->getLinearVelocity() + physics::toBt(f));
        break;
    }
    rb->activate(true);
}

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
    if (isKinematic) return;
    btRigidBody* rb = bulletBody(record_);
    if (!rb) {
        if (mode == ForceMode::VelocityChange) angularVelocity_ += t;
        return;
    }
    physics::WorldState::of(*this, false)->refreshFields(*record_);
    btVector3 bt = physics::toBt(t);
    switch (mode) {
    case ForceMode::Force:
        rb->applyTorque(bt);
        break;
    case ForceMode::Acceleration: {
        // Torque that gives this angular acceleration: I_world * a, with I_world = R I_local R^T.
        const btMatrix3x3& r = rb->getWorldTransform().getBasis();
        rb->applyTorque(r * (rb->getLocalInertia() * (r.transpose() * bt)));
        break;
    }
    case ForceMode::Impulse:
        rb->applyTorqueImpulse(bt);
        break;
    case ForceMode::VelocityChange:
        rb->setAngularVelocity(rb->getAngularVelocity() + bt);
        break;
    }
    rb->activate(true);
}

void Rigidbody::addRelativeTorque(Vec3 t, ForceMode mode) {
    btRigidBody* rb = bulletBody(record_);
    Quat q = rb ? physics::fromBt(rb->getOrientation()) : transform().rotation();
    addTorque(q * t, mode);
}

void Rigidbody::addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    btRigidBody* rb = bulletBody(record_);
    Vec3 p = rb ? physics::fromBt(rb->getCenterOfMassPosition()) : transform().position();
    Vec3 push = explosionPush(force, centre, radius, upwardsModifier, p);
    if (push.sqrLength() > 0) addForce(push, mode);
}

bool Rigidbody::isSleeping() const {
    btRigidBody* rb = bulletBody(record_);
    return rb && rb->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wakeUp() {
    if (auto* rb = bulletBody(record_)) rb->activate(true);
}

DESTRUCT_REGISTER_COMPONENT(Rigidbody);

} // namespace destruct
