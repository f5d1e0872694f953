// Console access to the controls: the look joystick, the look rotator, the tutorial, the touch layout,
// the desktop keys and the move joystick (`call Jost.FixJost true`, `call @N:Tutorial.NextStep`).
#include "controls/desktop_controls.h"
#include "controls/jost.h"
#include "controls/look_rotator.h"
#include "controls/move_joystick.h"
#include "controls/player_controller.h"
#include "controls/touch_layout.h"
#include "controls/tutorial.h"
#include "platform/scene/reflection.h"

namespace destruct {
namespace {

// Fills the reflection tables through which the console reaches the controls by type and method
// name. Each register function takes a type's method table by reference and binds member functions
// into it, and the initialiser of `kRegistered` runs all four during static initialisation. `Jost`
// and `TouchLayout` also get an owner, a lambda that looks up the current instance. The pointer
// entries go through `eventAt`, which turns two numbers into a pointer event.
PointerEvent eventAt(float x, float y) {
    return {0, {x, y}, {}, {x, y}};
}

void registerJost() {
    // The lambda reads `Jost::J` when it is called, not now: at registration no Jost has run
    // `awake`, so `J` is still empty.
    Reflection::owner("Jost", Jost::kTypeName, [] { return static_cast<Component*>(Jost::J.get()); });
    auto& m = Reflection::type(Jost::kTypeName).methods;
    m["FixJost"] = bindMethod(&Jost::FixJost);
    m["ButtonController"] = bindMethod(&Jost::ButtonController);
    m["FixPos"] = bindMethod(&Jost::FixPos);
    m["Horizontal"] = bindMethod(&Jost::Horizontal);
    m["Vertical"] = bindMethod(&Jost::Vertical);
    // Pointer events by screen position in pixels, as a touch on the stick would send them.
    m["OnPointerDown"] = detail::bindCallable<Jost, void, float, float>(
        [](Jost* j, float x, float y) { j->OnPointerDown(eventAt(x, y)); });
    m["OnDrag"] = detail::bindCallable<Jost, void, float, float>(
        [](Jost* j, float x, float y) { j->OnDrag(eventAt(x, y)); });
    // `Jost::OnPointerUp` ignores its event, so the coordinates have no effect here; they only
    // keep the three pointer calls alike.
    m["OnPointerUp"] = detail::bindCallable<Jost, void, float, float>(
        [](Jost* j, float x, float y) { j->OnPointerUp(eventAt(x, y)); });
}

void registerLook() {
    auto& m = Reflection::type(LookRotator::kTypeName).methods;
    // One call turns by a single frame's worth of stick: at 0.02 s and full deflection that is 5
    // degrees times `speed`.
    m["RotCharW"] = bindMethod(&LookRotator::RotCharW);
    // The arguments are multiplied by `speed`, so with `speed` 2 a call with 10 and 0 adds 20
    // degrees of yaw.
    m["RotateCam"] = bindMethod(&LookRotator::RotateCam);
    m["forceUpdateRot"] = bindMethod(&LookRotator::forceUpdateRot);
    m["ResetRot"] = bindMethod(&LookRotator::ResetRot);
}

void registerTutorial() {
    auto& m = Reflection::type(Tutorial::kTypeName).methods;
    m["NextStep"] = bindMethod(&Tutorial::NextStep);
    m["PreviusStep"] = bindMethod(&Tutorial::PreviusStep);
    m["FinishTutorial"] = bindMethod(&Tutorial::FinishTutorial);
    m["UpdateStep"] = bindMethod(&Tutorial::UpdateStep);
}

void registerLayouts() {
    Reflection::owner("TouchLayout", TouchLayout::kTypeName,
                      [] { return static_cast<Component*>(TouchLayout::TL.get()); });
    Reflection::type(TouchLayout::kTypeName).methods["SetTouchControls"] =
        bindMethod(&TouchLayout::SetTouchControls);
    Reflection::type(TouchLayout::kTypeName).methods["TouchControls"] =
        bindMethod(&TouchLayout::TouchControls);
    auto& desk = Reflection::type(DesktopControls::kTypeName).methods;
    // `Click` asks `free` first, so it fires nothing while a blocker is shown.
    desk["Click"] = bindMethod(&DesktopControls::Click);
    desk["free"] = bindMethod(&DesktopControls::free);
    auto& move = Reflection::type(MoveJoystick::kTypeName).methods;
    move["SetButsControl"] = bindMethod(&MoveJoystick::SetButsControl);
    move["SetModeByInt"] = bindMethod(&MoveJoystick::SetModeByInt);
    move["Horizontal"] = bindMethod(&MoveJoystick::Horizontal);
    move["Vertical"] = bindMethod(&MoveJoystick::Vertical);
    // Only stores the flag; a hint already on screen stays until the next `awake` reads it.
    Reflection::type(PlayerController::kTypeName).methods["TutorEnd"] =
        bindMethod(&PlayerController::TutorEnd);
}

// The constant exists for its initialiser's side effects; its value carries nothing.
const bool kRegistered = [] {
    registerJost();
    registerLook();
    registerTutorial();
    registerLayouts();
    return true;
}();

} // namespace
} // namespace destruct
