// Physics test helpers: a floor, boxes and spheres in one line each, for tests of every subsystem.
#pragma once

#include "platform/core/math.h"

namespace destruct {
class Entity;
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

} // namespace destruct::test
