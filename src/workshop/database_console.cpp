// The console owner "DatabaseManager": its requests, messages, account and rating operations.
#include "platform/scene/component_registry.h"
#include "platform/scene/reflection.h"
#include "workshop/database_manager.h"

namespace destruct {
namespace {

// Makes DatabaseManager's member functions callable by name through the reflection tables.
// Functions that return a Routine are wrapped here: the wrapper calls the member to create the
// routine, then hands it to startRoutine on the same object. The rest go through bindMethod and
// run as plain calls. The table is filled during static initialisation, while the object itself is
// looked up later, through DatabaseManager::instance.
template <class... A> MethodFn routine(Routine (DatabaseManager::*fn)(A...)) {
    // The bound callable returns void, so a caller by name gets no handle to the routine it
    // started.
    return detail::bindCallable<DatabaseManager, void, A...>(
        [fn](DatabaseManager* d, A... a) { d->startRoutine((d->*fn)(a...)); });
}

// The lambda runs once, when this constant is initialised. No DatabaseManager has to exist yet,
// because only member pointers are stored.
const bool kConsole = [] {
    // The lambda reads instance at each lookup instead of capturing its value now, so the owner
    // follows whatever instance holds at that time.
    Reflection::owner("DatabaseManager", DatabaseManager::kTypeName,
                      [] { return static_cast<Component*>(DatabaseManager::instance.get()); });
    TypeReflection& t = Reflection::type(DatabaseManager::kTypeName);
    t.methods["Registration"] = routine(&DatabaseManager::Registration);
    t.methods["Login"] = routine(&DatabaseManager::Login);
    t.methods["GetMap"] = routine(&DatabaseManager::GetMap);
    t.methods["Sender"] = routine(&DatabaseManager::Sender);
    t.methods["SetMapAvailability"] = routine(&DatabaseManager::SetMapAvailability);
    t.methods["GetMapsAmount"] = routine(&DatabaseManager::GetMapsAmount);
    t.methods["RandomMap"] = routine(&DatabaseManager::RandomMap);
    t.methods["RateMapServer"] = routine(&DatabaseManager::RateMapServer);
    t.methods["DeMssg"] = routine(&DatabaseManager::DeMssg);
    // This and the next four return void and start their routines themselves, so they need no
    // wrapper: "SendMap" and "Sender" both end up running the Sender routine.
    t.methods["SendMap"] = bindMethod(&DatabaseManager::SendMap);
    t.methods["LoadMapString"] = bindMethod(&DatabaseManager::LoadMapString);
    t.methods["SetMapAvailable"] = bindMethod(&DatabaseManager::SetMapAvailable);
    t.methods["GetMapsAvailable"] = bindMethod(&DatabaseManager::GetMapsAvailable);
    t.methods["GetRandomMap"] = bindMethod(&DatabaseManager::GetRandomMap);
    t.methods["isLoggedIn"] = bindMethod(&DatabaseManager::isLoggedIn);
    t.methods["LogerMssg"] = bindMethod(&DatabaseManager::LogerMssg);
    t.methods["ThrowMessage"] = bindMethod(&DatabaseManager::ThrowMessage);
    t.methods["HideServs"] = bindMethod(&DatabaseManager::HideServs);
    t.methods["Logining"] = bindMethod(&DatabaseManager::Logining);
    t.methods["Registrating"] = bindMethod(&DatabaseManager::Registrating);
    t.methods["StringFilter"] = bindMethod(&DatabaseManager::StringFilter);
    t.methods["LoggedIn"] = bindMethod(&DatabaseManager::LoggedIn);
    t.methods["SetRatingVisual"] = bindMethod(&DatabaseManager::SetRatingVisual);
    t.methods["SetRatingAvailable"] = bindMethod(&DatabaseManager::SetRatingAvailable);
    t.methods["ChangeRating"] = bindMethod(&DatabaseManager::ChangeRating);
    t.methods["hideRatingBar"] = bindMethod(&DatabaseManager::hideRatingBar);
    return true;
}();

} // namespace

DESTRUCT_REGISTER_COMPONENT(DatabaseManager);

} // namespace destruct
