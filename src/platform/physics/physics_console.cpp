// The console's `physics` owner (gravity, contact offset, sub-step spreading, body count of the running
// scene) and a body's live velocities.
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/reflection.h"

#include <cmath>
#include <limits>

namespace destruct {
namespace {

// Lets the console read and write the running scene's physics through accessors stored in the
// reflection tables. They are registered during static initialisation, before any scene need
// exist, so each world accessor looks up the current world when called and throws ConsoleError if
// there is none. Written values pass through the JSON checks below before they reach a setter.
PhysicsWorld& currentWorld() {
    Scene* s = Scene::current();
    if (!s) throw ConsoleError("no scene is running");
    return s->system<PhysicsWorld>();
}

float number(const nlohmann::json& j) {
    if (!j.is_number()) throw ConsoleError("expected a number");
    // Bodies take only finite pushes: a number past a float's range is refused here, not in the world.
    double d = j.get<double>();
    // Tested while still a double: 1e39 is finite here but exceeds float's maximum of about
    // 3.4e38, so casting it first would be undefined.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw ConsoleError("expected a finite number");
    return float(d);
}

// All three elements convert before the caller's setter runs, so one bad element changes nothing.
Vec3 vec3(const nlohmann::json& j) {
    if (!j.is_array() || j.size() != 3) throw ConsoleError("expected [x, y, z]");
    return {number(j[0]), number(j[1]), number(j[2])};
}

/// `velocity` and `angularVelocity` (rad/s) of `@N:Rigidbody`, read and written as a player's push would.
void bindVelocities() {
    TypeReflection& t = Reflection::type(Rigidbody::kTypeName);
    // The cast is unchecked: these accessors must only be given Rigidbody components.
    auto body = [](Component* c) { return static_cast<Rigidbody*>(c); };
    // Reading finishes a step in flight first, whereas a write waits for it to land.
    t.properties["velocity"] = [body](Component* c) { return detail::toResult(body(c)->velocity()); };
    t.propertySetters["velocity"] = [body](Component* c, const nlohmann::json& j) {
        body(c)->setVelocity(vec3(j));
    };
    t.properties["angularVelocity"] = [body](Component* c) {
        return detail::toResult(body(c)->angularVelocity());
    };
    t.propertySetters["angularVelocity"] = [body](Component* c, const nlohmann::json& j) {
        body(c)->setAngularVelocity(vec3(j));
    };
}

const bool kRegistered = [] {
    Reflection::owner("physics", "physics", nullptr);
    auto& fields = Reflection::type("physics").classFields;
    fields["gravity"] = {[] {
                             Vec3 g = currentWorld().gravity();
                             return nlohmann::json::array({g.x, g.y, g.z});
                         },
                         [](const nlohmann::json& j) { currentWorld().setGravity(vec3(j)); }};
    fields["defaultContactOffset"] = {
        [] { return nlohmann::json(currentWorld().defaultContactOffset()); },
        [](const nlohmann::json& j) { currentWorld().setDefaultContactOffset(number(j)); }};
    fields["spreadSubSteps"] = {[] { return nlohmann::json(currentWorld().spreadSubSteps()); },
                                [](const nlohmann::json& j) {
                                    if (!j.is_boolean()) throw ConsoleError("expected true or false");
                                    currentWorld().setSpreadSubSteps(j.get<bool>());
                                }};
    // Chunks for the running scene and for those made later (a map loaded, a test scene).
    fields["chunks"] = {[] { return nlohmann::json(PhysicsWorld::chunkingByDefault()); },
                        [](const nlohmann::json& j) {
                            if (!j.is_boolean()) throw ConsoleError("expected true or false");
                            PhysicsWorld::setChunkingByDefault(j.get<bool>());
                            if (Scene::current()) currentWorld().setChunking(j.get<bool>());
                        }};
    fields["bodyCount"] = {[] { return nlohmann::json(currentWorld().bodyCount()); },
                           [](const nlohmann::json&) { throw ConsoleError("bodyCount is read-only"); }};
    bindVelocities();
    return true;
}();

} // namespace
} // namespace destruct
