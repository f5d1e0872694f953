// Console access to the pause menu, the HUD and the statistics: `call PauseMenu.Pause`, `get
// HUDController.paused`.
#include "platform/scene/reflection.h"
#include "ui/fps_shower.h"
#include "ui/hud_controller.h"
#include "ui/mus_volume.h"
#include "ui/pause_menu.h"
#include "ui/pausepress.h"
#include "ui/stat_bar.h"

namespace destruct {
namespace {

// Fills the pause menu's method table. The entries are split into loops by pointer type: a braced
// list in a range-for takes its element type from the first `std::pair`, and the later `{name,
// pointer}` entries must convert to it. A method with another parameter list or return type needs
// another group.
void registerPauseMenu() {
    using P = PauseMenu;
    // The lambda reads `P::PM` each time it runs and captures nothing, so registering needs no
    // menu to exist yet and a replaced menu is picked up by the next lookup.
    Reflection::owner("PauseMenu", P::kTypeName, [] { return static_cast<Component*>(P::PM.get()); });
    // Must stay a reference: the assignments below write into the table held by `Reflection`, and
    // a plain `auto` would fill a local copy that is lost on return.
    auto& m = Reflection::type(P::kTypeName).methods;
    for (auto [name, fn] : {std::pair{"Begin", &P::Begin},
                            {"Pause", &P::Pause},
                            {"Contine", &P::Contine},
                            {"Contin", &P::Contin},
                            {"GameSettings", &P::GameSettings},
                            {"Help", &P::Help},
                            {"Maps", &P::Maps},
                            {"Weaponry", &P::Weaponry},
                            {"confdesk", &P::confdesk},
                            {"confmenu", &P::confmenu},
                            {"cancle", &P::cancle},
                            {"desk", &P::desk},
                            {"menu", &P::menu},
                            {"ReScene", &P::ReScene},
                            {"GamePage", &P::GamePage},
                            {"Quality", &P::Quality},
                            {"Quality2", &P::Quality2},
                            {"GraphicSettings", &P::GraphicSettings},
                            {"ProSetChange", &P::ProSetChange},
                            {"AA", &P::AA},
                            {"TQ", &P::TQ},
                            {"ShadQual", &P::ShadQual},
                            {"UTS", &P::UTS},
                            {"ShadDist", &P::ShadDist}})
        m[name] = bindMethod(fn);
    // `ToggleVisExplosion` sets the pointer type of this group. An entry that does not match it
    // fails to compile, so a changed signature shows up here at build time.
    for (auto [name, fn] : {std::pair{"ToggleVisExplosion", &P::ToggleVisExplosion},
                            {"ToggleCollisionDamage", &P::ToggleCollisionDamage},
                            {"DynamicDestructions", &P::DynamicDestructions},
                            {"LightExpl", &P::LightExpl},
                            {"AdditDeb", &P::AdditDeb},
                            {"SmokeToggle", &P::SmokeToggle},
                            {"VelcroToggle", &P::VelcroToggle},
                            {"InstantSpeedChange", &P::InstantSpeedChange},
                            {"ImpactSlowMotion", &P::ImpactSlowMotion},
                            {"InterpolationToggle", &P::InterpolationToggle},
                            {"DefaultGravity", &P::DefaultGravity},
                            {"ClearDebr", &P::ClearDebr},
                            {"AmbientOcclusion", &P::AmbientOcclusion},
                            {"Vignette", &P::Vignette},
                            {"Blur", &P::Blur},
                            {"HightFPS", &P::HightFPS}})
        m[name] = bindMethod(fn);
    // A third pointer type, set by `DebriesAmount`. The key is a string of its own, so renaming a
    // method in C++ leaves its console name as it was until the text is changed too.
    for (auto [name, fn] : {std::pair{"DebriesAmount", &P::DebriesAmount},
                            {"DebrisLimit", &P::DebrisLimit},
                            {"PhysQualSpeed", &P::PhysQualSpeed},
                            {"GameSpeed", &P::GameSpeed},
                            {"FXvol", &P::FXvol},
                            {"Musvol", &P::Musvol},
                            {"FOV", &P::FOV},
                            {"Sensetivity", &P::Sensetivity},
                            {"Scatter", &P::Scatter},
                            {"SliderGravity", &P::SliderGravity},
                            {"SetGravity", &P::SetGravity},
                            {"HandGravity", &P::HandGravity}})
        m[name] = bindMethod(fn);
    for (auto [name, fn] : {std::pair{"SetExplosionPack", &P::SetExplosionPack},
                            {"Explos", &P::Explos},
                            {"SetJostType", &P::SetJostType}})
        m[name] = bindMethod(fn);
    // `gamePageAddress` is called without an object, so the lambda takes the menu pointer only to
    // fit the binding and ignores it. The template arguments are the class, the return type and
    // then the parameters, none here.
    m["gamePageAddress"] = detail::bindCallable<P, std::string>([](P*) { return P::gamePageAddress(); });
}

// Fills the HUD's table in the same way as the pause menu's, with `H::HUD` read at lookup time.
void registerHud() {
    using H = HUDController;
    Reflection::owner("HUDController", H::kTypeName, [] { return static_cast<Component*>(H::HUD.get()); });
    auto& m = Reflection::type(H::kTypeName).methods;
    // These four are bound one by one, so their signatures are free to differ from each other and
    // from the group in the loop below.
    m["isPaused"] = bindMethod(&H::isPaused);
    m["unPause"] = bindMethod(&H::unPause);
    m["ResertBuilderUI"] = bindMethod(&H::ResertBuilderUI);
    m["SetGameSpeed"] = bindMethod(&H::SetGameSpeed);
    for (auto [name, fn] : {std::pair{"PauseTime", &H::PauseTime},
                            {"HUDSpeed", &H::HUDSpeed},
                            {"Crosshair", &H::Crosshair},
                            {"RestrartButton", &H::RestrartButton},
                            {"HUDstat", &H::HUDstat}})
        m[name] = bindMethod(fn);
}

// Covers four component types. Unlike the pause menu and the HUD, they get no `Reflection::owner`
// entry here, only methods, properties and class fields under their type names.
void registerStatistics() {
    // Keeps the whole type entry, not just its methods, because a property is added to it as well.
    auto& bar = Reflection::type(StatBar::kTypeName);
    bar.methods["ResetFPS"] = bindMethod(&StatBar::ResetFPS);
    bar.methods["ResetRB"] = bindMethod(&StatBar::ResetRB);
    // `FrameCounter` returns a routine, which has to be handed to `startRoutine` on the same bar.
    // Binding the member directly would give that routine to the caller instead. The binding
    // therefore returns void and takes the one int that is passed on as `run`.
    bar.methods["FrameCounter"] = detail::bindCallable<StatBar, void, int>(
        [](StatBar* b, int run) { b->startRoutine(b->FrameCounter(run)); });
    bar.methods["BodyCounter"] = detail::bindCallable<StatBar, void, int>(
        [](StatBar* b, int run) { b->startRoutine(b->BodyCounter(run)); });
    // The getter reads the field at each query and returns it as a JSON value. The `static_cast`
    // does no run-time check, so the component passed in must be a `StatBar`.
    bar.properties["lastInterval"] = [](Component* c) {
        return nlohmann::json(static_cast<StatBar*>(c)->lastInterval);
    };
    auto& shower = Reflection::type(FPSshower::kTypeName);
    shower.methods["ResetMe"] = bindMethod(&FPSshower::ResetMe);
    // Same rule as for the bar: the component handed to this getter must be an `FPSshower`.
    shower.properties["lastInterval"] = [](Component* c) {
        return nlohmann::json(static_cast<FPSshower*>(c)->lastInterval);
    };
    auto& press = Reflection::type(Pausepress::kTypeName).methods;
    press["Paus"] = bindMethod(&Pausepress::Paus);
    press["Cont"] = bindMethod(&Pausepress::Cont);
    // Stored under `classFields` and bound from the member's address, where the properties above
    // use a getter that is given a component.
    Reflection::type(Pausepress::kTypeName).classFields["openSettingsAtStart"] =
        bindClassField(&Pausepress::openSettingsAtStart);
    Reflection::type(MusVolume::kTypeName).methods["vol"] = bindMethod(&MusVolume::vol);
}

// Calling the lambda to initialise a namespace-scope constant runs the three functions during
// static initialisation; the `true` only gives the constant a value. The order between source
// files is not fixed at that stage, so the registration must not rely on objects set up by another
// file's initialisers. Nothing refers to the constant by name, so a linker may drop this object
// file if it is taken from a static library.
const bool kRegistered = [] {
    registerPauseMenu();
    registerHud();
    registerStatistics();
    return true;
}();

} // namespace
} // namespace destruct
