// Console access to the launcher, the weapon menu and the rockets, and the `aim` and `look` commands that
// turn the camera.
#include "platform/render/camera.h"
#include "platform/scene/console.h"
#include "platform/scene/entity.h"
#include "platform/scene/reflection.h"
#include "platform/scene/scene.h"
#include "weapons/deadrocket.h"
#include "weapons/landing_marker.h"
#include "weapons/lrocket.h"
#include "weapons/slite.h"
#include "weapons/weaponer.h"

namespace destruct {
namespace {

using ojson = nlohmann::ordered_json;

// Makes the launcher, the weapon menu, the rockets and the landing marker reachable by name from
// the console, and adds two commands that turn the camera. Each register function fills the
// reflection tables of its types, and the initialiser at the end of the file runs them all. The
// tables hold callables, not objects: the launcher, menu and marker are looked up through their
// static references when asked for. Both commands parse their numbers, find the entity to turn,
// set its rotation and print the resulting forward direction.
void registerLauncher() {
    Reflection::owner("SLite", SLite::kTypeName, [] { return static_cast<Component*>(SLite::SL.get()); });
    TypeReflection& t = Reflection::type(SLite::kTypeName);
    t.methods["Shoot"] = bindMethod(&SLite::Shoot);
    t.methods["Place"] = bindMethod(&SLite::Place);
    t.methods["MShoot"] = bindMethod(&SLite::MShoot);
    t.methods["Boom"] = bindMethod(&SLite::Boom);
    t.methods["PlaceBoom"] = bindMethod(&SLite::PlaceBoom);
    t.methods["PlaceEarthQuake"] = bindMethod(&SLite::PlaceEarthQuake);
    t.methods["AirSpawn"] = bindMethod(&SLite::AirSpawn);
    t.methods["DeadRocket"] = bindMethod(&SLite::DeadRocket);
    t.methods["ClearAll"] = bindMethod(&SLite::ClearAll);
    t.methods["Antzoom"] = bindMethod(&SLite::Antzoom);
    t.methods["SetAutoSpeed"] = bindMethod(&SLite::SetAutoSpeed);
    t.methods["ToggleAutoShoot"] = bindMethod(&SLite::ToggleAutoShoot);
    // `AutoShoot` returns a routine, so it is handed to `startRoutine` on the launcher to be run;
    // a plain binding would only produce the routine.
    t.methods["AutoShoot"] =
        detail::bindCallable<SLite, void>([](SLite* s) { s->startRoutine(s->AutoShoot()); });
}

void registerMenu() {
    // The lookup reads `W` each time it is called, so it follows the running scene's menu and
    // gives null when there is none.
    Reflection::owner("Weaponer", Weaponer::kTypeName,
                      [] { return static_cast<Component*>(Weaponer::W.get()); });
    TypeReflection& t = Reflection::type(Weaponer::kTypeName);
    t.methods["Changer"] = bindMethod(&Weaponer::Changer);
    t.methods["GoPlay"] = bindMethod(&Weaponer::GoPlay);
    t.methods["SetPack"] = bindMethod(&Weaponer::SetPack);
    t.methods["SetWeapon"] = bindMethod(&Weaponer::SetWeapon);
    t.methods["PickWeapon"] = bindMethod(&Weaponer::PickWeapon);
    t.methods["SetCPower"] = bindMethod(&Weaponer::SetCPower);
    t.methods["SetCRadius"] = bindMethod(&Weaponer::SetCRadius);
    t.methods["SetCDuration"] = bindMethod(&Weaponer::SetCDuration);
    t.methods["FireMod"] = bindMethod(&Weaponer::FireMod);
    t.methods["ExplosionVisual"] = bindMethod(&Weaponer::ExplosionVisual);
    t.methods["EquipWeapon"] = bindMethod(&Weaponer::EquipWeapon);
    t.methods["SuggestRecalc"] = bindMethod(&Weaponer::SuggestRecalc);
}

/// Read-only: where the shot aimed now comes down, whether it is marked, and whether the mark is drawn now.
void registerLandingMarker() {
    Reflection::owner("LandingMarker", LandingMarker::kTypeName,
                      [] { return static_cast<Component*>(LandingMarker::LM.get()); });
    auto& p = Reflection::type(LandingMarker::kTypeName).properties;
    // The cast is unchecked: these getters must be called with a `LandingMarker`, under whose type
    // name they are stored.
    auto marker = [](Component* c) { return static_cast<LandingMarker*>(c); };
    p["position"] = [marker](Component* c) { return detail::toResult(marker(c)->position); };
    p["shown"] = [marker](Component* c) { return detail::toResult(marker(c)->shown); };
    p["drawn"] = [marker](Component* c) {
        // `drawn` can differ from `shown`: it is false when there is no dot, or when the dot is
        // inactive in the hierarchy.
        Entity* dot = marker(c)->dot.get();
        return detail::toResult(dot && dot->activeInHierarchy());
    };
}

void registerRockets() {
    auto& rocket = Reflection::type(Lrocket::kTypeName).methods;
    rocket["StrightFly"] = bindMethod(&Lrocket::StrightFly);
    rocket["BeeFly"] = bindMethod(&Lrocket::BeeFly);
    rocket["isBall"] = bindMethod(&Lrocket::isBall);
    // `RandRot` and `AddDissolver` are routines as well, so each is started on the rocket it is
    // called for.
    rocket["RandRot"] =
        detail::bindCallable<Lrocket, void>([](Lrocket* r) { r->startRoutine(r->RandRot()); });
    rocket["AddDissolver"] =
        detail::bindCallable<Lrocket, void>([](Lrocket* r) { r->startRoutine(r->AddDissolver()); });
    // The quaternion is given as an array in the order x, y, z, w.
    Reflection::type(Lrocket::kTypeName).properties["aimScatter"] = [](Component* c) {
        Quat q = static_cast<Lrocket*>(c)->aimScatter;
        return nlohmann::json::array({q.x, q.y, q.z, q.w});
    };
    Reflection::type(Deadrocket::kTypeName).methods["Example"] =
        detail::bindCallable<Deadrocket, void>([](Deadrocket* r) { r->startRoutine(r->Example()); });
}

/// The entity the aim ray starts from: the launcher's parent, else the main camera's entity.
Entity* aimEye(Scene& scene) {
    // A launcher without a parent falls through to the camera, just as a missing launcher does.
    if (SLite* sl = SLite::SL.get())
        if (Entity* p = sl->transform().parent()) return p;
    Camera* c = Camera::main(scene);
    return c ? &c->entity() : nullptr;
}

ojson forward(const Entity& eye) {
    Vec3 f = eye.transform().forward();
    return ojson::array({f.x, f.y, f.z});
}

// Fills `out` with exactly `n` floats, or reports an error and returns false. `out` must have room
// for `n`, and its content is to be used only after true: for `aim 1 two 3` the 1 is already
// written when the second word fails.
bool numbers(Console& con, const std::vector<std::string>& a, float* out, size_t n, const char* usage) {
    // The count is checked first, which keeps both indexes in the loop within range.
    if (a.size() != n) {
        con.error(usage);
        return false;
    }
    try {
        for (size_t i = 0; i < n; ++i)
            out[i] = detail::parseArg<float>(a[i]);
    } catch (const ConsoleError& e) {
        con.error(std::string(usage) + ": " + e.what());
        return false;
    }
    return true;
}

void cmdAim(Console& con, const std::vector<std::string>& a, const std::string&) {
    float p[3];
    if (!numbers(con, a, p, 3, "usage: aim X Y Z")) return;
    Entity* eye = aimEye(con.scene());
    if (!eye) return con.error("aim: there is no camera to turn");
    Vec3 target{p[0], p[1], p[2]};
    // The direction runs from the eye to the target: an eye at (0, 2, 0) told to aim at (0, 2, 10)
    // gets (0, 0, 10), straight along +Z.
    Vec3 dir = target - eye->transform().position();
    // A point this close to the eye gives no usable direction to build a rotation from.
    if (dir.length() < 1e-4f) return con.error("aim: the point is where the camera is");
    eye->transform().setRotation(Quat::lookRotation(dir));
    // Printed after the turn, so `forward` is read back from the new rotation and lets the caller
    // check the result.
    con.print(
        ojson{{"aim", ojson::array({p[0], p[1], p[2]})}, {"camera", eye->id()}, {"forward", forward(*eye)}});
}

void cmdLook(Console& con, const std::vector<std::string>& a, const std::string&) {
    float p[2];
    if (!numbers(con, a, p, 2, "usage: look YAW PITCH")) return;
    Entity* eye = aimEye(con.scene());
    if (!eye) return con.error("look: there is no camera to turn");
    // Yaw turns right from +Z; a positive pitch looks up, which is a negative turn about +X.
    eye->transform().setRotation(Quat::euler(-p[1], p[0], 0));
    con.print(ojson{{"look", ojson::array({p[0], p[1]})}, {"camera", eye->id()}, {"forward", forward(*eye)}});
}

// The value itself is not used; initialising it is what runs the registrations at program start,
// with no call from elsewhere. No scene object can be expected then, which is why the lookups
// above are deferred.
const bool kRegistered = [] {
    registerLauncher();
    registerMenu();
    registerRockets();
    registerLandingMarker();
    Console::addCommand("aim", cmdAim);
    Console::addCommand("look", cmdLook);
    return true;
}();

} // namespace
} // namespace destruct
