// The console's `physics` owner: gravity, default contact offset and the body count of the running scene.
#include "platform/physics/physics_world.h"
#include "platform/scene/reflection.h"

namespace destruct {
namespace {

PhysicsWorld& currentWorld() {
    Scene* s = Scene::current();
    if (!s) throw ConsoleError("no scene is running");
    return s->system<PhysicsWorld>();
}

float number(const nlohmann::json& j) {
    if (!j.is_number()) throw ConsoleError("expected a number");
    return j.get<float>();
}

const bool kRegistered = [] {
    Reflection::owner("physics", "physics", nullptr);
    auto& fields = Reflection::type("physics").classFields;
    fields["gravity"] = {[] {
                             Vec3 g = currentWorld().gravity();
                             return nlohmann::json::array({g.x, g.y, g.z});
                         },
                         [](const nlohmann::json& j) {
                             if (!j.is_array() || j.size() != 3) throw ConsoleError("expected [x, y, z]");
                             currentWorld().setGravity({number(j[0]), number(j[1]), number(j[2])});
                         }};
    fields["defaultContactOffset"] = {
        [] { return nlohmann::json(currentWorld().defaultContactOffset()); },
        [](const nlohmann::json& j) { currentWorld().setDefaultContactOffset(number(j)); }};
    fields["bodyCount"] = {[] { return nlohmann::json(currentWorld().bodyCount()); },
                           [](const nlohmann::json&) { throw ConsoleError("bodyCount is read-only"); }};
    return true;
}();

} // namespace
} // namespace destruct
