// Physics test helpers: a floor, boxes and spheres in one line each, and a probe that keeps event data.
#pragma once

#include "platform/physics/collision.h"
#include "platform/scene/component.h"

#include <vector>

namespace destruct {
class Entity;
class PhysicsWorld;
class Scene;
} // namespace destruct

namespace destruct::test {

/// A static 400 x 1 x 400 m box whose top face is at `topHeight`, tagged "Finish" (the ground).
Entity* makeFloor(Scene& scene, float topHeight = 0);
/// A dynamic box body centred at `pos`.
Entity* makeBox(Scene& scene, Vec3 pos, Vec3 size = {1, 1, 1}, float mass = 1);
/// A dynamic sphere body centred at `pos`.
Entity* makeSphere(Scene& scene, Vec3 pos, float radius = 0.5f, float mass = 1);
/// A box collider with no body: static, but it may be moved by code.
Entity* makeStaticBox(Scene& scene, Vec3 pos, Vec3 size = {1, 1, 1});
PhysicsWorld& physicsOf(Scene& scene);

/// Keeps what physics told its entity: contacts (copied), trigger partners, joint-break forces.
class PhysicsProbe : public Component {
    DESTRUCT_COMPONENT(PhysicsProbe)
  public:
    std::vector<Collision> contacts;
    std::vector<Collider*> entered, stayed, exited;
    std::vector<float> breaks;

    void onCollisionEnter(const Collision& c) override { contacts.push_back(c); }
    void onTriggerEnter(Collider& c) override { entered.push_back(&c); }
    void onTriggerStay(Collider& c) override { stayed.push_back(&c); }
    void onTriggerExit(Collider& c) override { exited.push_back(&c); }
    void onJointBreak(float force) override { breaks.push_back(force); }
};

} // namespace destruct::test
