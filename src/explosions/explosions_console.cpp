// Console reach of the explosions: a charge's detonation and fuse, the volume's push, the tornado's
// routines and pull, and the terrain's height snapshot.
#include "explosions/charge.h"
#include "explosions/explosion.h"
#include "explosions/terrain_controller.h"
#include "explosions/tornado.h"
#include "platform/scene/reflection.h"

namespace destruct {
namespace {

// Fills the reflection table during static initialisation, so that methods of four types can be
// called by name. Ordinary methods are bound directly; Deaddy, RadiusTo and CoolDown go through
// wrappers that start the returned Routine on the component itself.
const bool kConsole = [] {
    TypeReflection& charge = Reflection::type(Charge::kTypeName);
    charge.methods["Dead"] = bindMethod(&Charge::Dead);
    charge.methods["DeadT"] = bindMethod(&Charge::DeadT);
    // This enters below Dead: ce is neither tested nor cleared, and the charge is stripped and its
    // shell released without sound, effect or volume.
    charge.methods["Deaddy"] =
        detail::bindCallable<Charge, void>([](Charge* c) { c->startRoutine(c->Deaddy()); });
    // The function is static, so the Charge pointer that the binding supplies goes unused.
    charge.methods["impulseDivisor"] = detail::bindCallable<Charge, float, float>(
        [](Charge*, float scale) { return Charge::impulseDivisor(scale); });

    // Pushes with the force and radius that update last computed.
    Reflection::type(Explosion::kTypeName).methods["PushObjects"] = bindMethod(&Explosion::PushObjects);

    TypeReflection& tornado = Reflection::type(Tornado::kTypeName);
    tornado.methods["RadiusTo"] = detail::bindCallable<Tornado, void, float, float>(
        [](Tornado* t, float delay, float to) { t->startRoutine(t->RadiusTo(delay, to)); });
    tornado.methods["CoolDown"] =
        detail::bindCallable<Tornado, void>([](Tornado* t) { t->startRoutine(t->CoolDown()); });
    tornado.methods["PushObjects"] = bindMethod(&Tornado::PushObjects);
    // The vector arrives as three separate floats and is put together in the lambda.
    tornado.methods["calculatedForce"] = detail::bindCallable<Tornado, Vec3, float, float, float, int>(
        [](Tornado* t, float x, float y, float z, int i) {
            return t->calculatedForce({x, y, z}, i);
        });

    TypeReflection& terrain = Reflection::type(TerrainController::kTypeName);
    terrain.methods["StartHeights"] = bindMethod(&TerrainController::StartHeights);
    terrain.methods["LastHeights"] = bindMethod(&TerrainController::LastHeights);
    return true;
}();

} // namespace
} // namespace destruct
