// Physics test helpers.
#include "support/physics_helpers.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"

namespace destruct::test {

// Builds the entities that physics tests drop, hit and stand on. Each maker creates a named entity
// in the caller's scene, places it, then adds a collider of the wanted size. Only makeBox and
// makeSphere add a Rigidbody, which is what sets them apart from the floor and the wall.
Entity* makeFloor(Scene& scene, float topHeight) {
    Entity* e = scene.createEntity("floor");
    e->setTag("Finish");
    // The position is the middle of the 1 m thick slab: a topHeight of 2 puts it at 1.5.
    e->transform().setPosition({0, topHeight - 0.5f, 0});
    e->add<BoxCollider>()->size = {400, 1, 400};
    return e;
}

Entity* makeBox(Scene& scene, Vec3 pos, Vec3 size, float mass) {
    Entity* e = scene.createEntity("box");
    e->transform().setPosition(pos);
    e->add<BoxCollider>()->size = size;
    e->add<Rigidbody>()->mass = mass;
    return e;
}

Entity* makeSphere(Scene& scene, Vec3 pos, float radius, float mass) {
    Entity* e = scene.createEntity("sphere");
    e->transform().setPosition(pos);
    e->add<SphereCollider>()->radius = radius;
    e->add<Rigidbody>()->mass = mass;
    return e;
}

Entity* makeStaticBox(Scene& scene, Vec3 pos, Vec3 size) {
    Entity* e = scene.createEntity("wall");
    e->transform().setPosition(pos);
    e->add<BoxCollider>()->size = size;
    return e;
}

PhysicsWorld& physicsOf(Scene& scene) {
    return scene.system<PhysicsWorld>();
}

DESTRUCT_REGISTER_COMPONENT(PhysicsProbe);

} // namespace destruct::test
