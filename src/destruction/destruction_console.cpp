// Console reach of the destruction: the debris budget of the settings record, the ragdoll's joints and
// the timed routines of blocks and fragments.
#include "destruction/debrie_set.h"
#include "destruction/destructer.h"
#include "destruction/ragdoll.h"
#include "platform/scene/reflection.h"
#include "settings/scenesettings.h"

namespace destruct {
namespace {

// Makes methods of four types callable by name by filling the reflection table during static
// initialisation; the constant exists only to run the lambda. Ordinary methods are bound directly.
// CollisionMode, Dissolve and DeadInTime return a Routine, so each has a wrapper that passes it to
// startRoutine on the same component, which ties the routine to that block or fragment.
const bool kConsole = [] {
    using S = scenesettings;
    TypeReflection& budget = Reflection::type(S::kTypeName);
    budget.methods["DebriApprove"] = bindMethod(&S::DebriApprove);
    budget.methods["RemoveDebri"] = bindMethod(&S::RemoveDebri);
    budget.methods["ClearDebris"] = bindMethod(&S::ClearDebris);
    budget.methods["LimitUpdate"] = bindMethod(&S::LimitUpdate);

    TypeReflection& ragdoll = Reflection::type(Ragdoll::kTypeName);
    ragdoll.methods["DownStick"] = bindMethod(&Ragdoll::DownStick);
    // The binding passes a pointer and the lambda turns it into the reference that CheckTransform
    // expects, so the argument must not be null.
    ragdoll.methods["CheckTransform"] =
        detail::bindCallable<Ragdoll, void, Entity*>([](Ragdoll* r, Entity* tr) { r->CheckTransform(*tr); });

    Reflection::type(Destructer::kTypeName).methods["CollisionMode"] =
        detail::bindCallable<Destructer, void>([](Destructer* d) { d->startRoutine(d->CollisionMode()); });

    TypeReflection& fragment = Reflection::type(DebrieSet::kTypeName);
    fragment.methods["InitRB"] = bindMethod(&DebrieSet::InitRB);
    fragment.methods["Dissolve"] = detail::bindCallable<DebrieSet, void, float>(
        [](DebrieSet* d, float speed) { d->startRoutine(d->Dissolve(speed)); });
    fragment.methods["DeadInTime"] = detail::bindCallable<DebrieSet, void, float>(
        [](DebrieSet* d, float t) { d->startRoutine(d->DeadInTime(t)); });
    return true;
}();

} // namespace
} // namespace destruct
