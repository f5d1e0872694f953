// PauseMenu's game-setting handlers: the presence-flag switches and the value handlers with their clamps.
#include "controls/move_joystick.h"
#include "controls/widget_helpers.h"
#include "destruction/debrie_set.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/store/pref_store.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/slider.h"
#include "settings/debris_level.h"
#include "settings/pref_keys.h"
#include "settings/presence_flag.h"
#include "settings/scenesettings.h"
#include "settings/stored_settings.h"
#include "ui/pause_menu.h"
#include "weapons/slite.h"

#include <algorithm>
#include <cmath>

namespace destruct {

namespace {

// Carries changes made on the pause menu's controls into the running game. A handler typically
// checks or clamps its input, stores it in the `scenesettings` record or one of its static fields,
// passes it to live objects such as cameras, bodies or the launcher, and writes a preference key.
// `FOV`, `Sensetivity`, `GameSpeed` and the gravity handlers write no key here. Where a handler
// also moves a control it does so without notifying, so the control's event does not fire again.
constexpr float kMoonGravity = 1.635f;
constexpr int kMostDebris = 10000;

/// A slider's value cut toward zero and held to [lo, hi]; false for a value that is not a number.
bool wholeWithin(float v, int lo, int hi, int& out, const char* what) {
    // Must come before the clamp: NaN would pass through it, and converting NaN to int is
    // undefined. Infinity is refused too rather than held to a bound, and `out` keeps its old
    // value.
    if (!std::isfinite(v)) {
        log::warn(std::string("PauseMenu: ") + what + " ignores a value that is not a finite number");
        return false;
    }
    // Clamps while still a float, so a huge value never reaches the int conversion out of range.
    // With bounds 0 and 10000, 3.9 gives 3 and 12000 gives 10000.
    out = int(std::clamp(std::trunc(v), float(lo), float(hi)));
    return true;
}

// May be null, so callers test it. The static fields of `scenesettings` need no instance and are
// written directly.
scenesettings* settings() {
    return scenesettings::SS.get();
}

} // namespace

void PauseMenu::ToggleVisExplosion(bool stat) {
    scenesettings::explosion = stat ? 1 : 0;
    // The flag records the off state, so the switch is inverted: on clears the flag and off sets
    // it. The other `kNo...` keys follow the same rule.
    setPresenceFlag(prefkey::kNoVisExpl, !stat);
}

void PauseMenu::ToggleCollisionDamage(bool stat) {
    if (scenesettings* ss = settings()) ss->ProDest = stat;
    // Stored without inversion, unlike the `kNo...` keys: the flag is set while the switch is on.
    // It is written even when there is no settings record.
    setPresenceFlag(prefkey::kColDamage, stat);
}

void PauseMenu::DynamicDestructions(bool enable) {
    ToggleCollisionDamage(enable);
}

void PauseMenu::LightExpl(bool stat) {
    if (scenesettings* ss = settings()) ss->Light = stat;
    setPresenceFlag(prefkey::kNoLight, !stat);
}

void PauseMenu::AdditDeb(bool stat) {
    if (scenesettings* ss = settings()) ss->AdditionDebs = stat;
    setPresenceFlag(prefkey::kNoAddDeb, !stat);
}

void PauseMenu::SmokeToggle(bool stat) {
    if (scenesettings* ss = settings()) ss->Smoke = stat;
    setPresenceFlag(prefkey::kNoSmoke, !stat);
}

void PauseMenu::VelcroToggle(bool stat) {
    if (scenesettings* ss = settings()) ss->velcro = stat;
    setPresenceFlag(prefkey::kNoVelcro, !stat);
}

void PauseMenu::InstantSpeedChange(bool stat) {
    if (scenesettings* ss = settings()) ss->forceTimeChange = stat;
    setPresenceFlag(prefkey::kInstantSpeedChange, stat);
}

void PauseMenu::ImpactSlowMotion(bool stat) {
    if (scenesettings* ss = settings()) ss->SetImpactSlowMo(stat);
    setPresenceFlag(prefkey::kNoImpactSlowMo, !stat);
}

void PauseMenu::InterpolationToggle(bool stat) {
    if (scenesettings* ss = settings()) ss->interpolation = stat;
    setPresenceFlag(prefkey::kNoInterpolation, !stat);
    // The stored setting alone would leave existing bodies as they were, so those found in the
    // scene are switched here.
    if (Scene* s = scene())
        for (Rigidbody* rb : s->findAll<Rigidbody>(true))
            rb->interpolation = stat ? Rigidbody::kInterpolate : Rigidbody::kNoInterpolation;
}

void PauseMenu::DebriesAmount(float amt) {
    int level = 0;
    if (!wholeWithin(amt, debris_level::kLowest, debris_level::kHighest, level, "DebriesAmount")) return;
    if (scenesettings* ss = settings()) ss->type = level;
    PrefStore::current().setInt(prefkey::kType, level);
}

void PauseMenu::DebrisLimit(float newval) {
    int limit = 0;
    if (!wholeWithin(newval, 0, kMostDebris, limit, "DebrisLimit")) return;
    if (scenesettings* ss = settings()) ss->maxDebris = limit;
    PrefStore::current().setInt(prefkey::kDebrisLimit, limit);
}

void PauseMenu::PhysQualSpeed(float speed) {
    // Written as `!(speed > 0)` so that NaN is refused along with zero and negatives; the finite
    // test then stops infinity.
    if (!(speed > 0) || !std::isfinite(speed)) {
        log::warn("PauseMenu: PhysQualSpeed ignores quality " + std::to_string(speed) +
                  " (it must be above 0)");
        return;
    }
    // From here on the held value is used, so the record and the preference agree even when the
    // input was outside the setting's range.
    speed = heldToSetting("PhysicsQuality", speed);
    if (scenesettings* ss = settings())
        ss->SetPhysics(speed);
    else
        scenesettings::FDT = speed;
    PrefStore::current().setFloat(prefkey::kFDT, speed);
}

void PauseMenu::SetExplosionPack(int pack) {
    if (scenesettings* ss = settings()) ss->explosionPack = pack;
    if (OptionSelector* sel = explPackSel.get()) sel->setIndexWithoutNotify(pack);
    PrefStore::current().setInt(prefkey::kExplosionPack, pack);
}

void PauseMenu::Explos(int i) {
    // Writes the same static field as `ToggleVisExplosion`, but takes any int and stores no
    // preference. Whichever of the two ran last decides the value.
    scenesettings::explosion = i;
}

void PauseMenu::GameSpeed(float speed) {
    if (Slider* s = GSsld.get()) s->setValueWithoutNotify(speed);
    // Only remembers the choice; the clock is not touched here. The map flow reads it through
    // `chosenGameSpeed()`.
    gams = speed;
}

void PauseMenu::FXvol(float newvol) {
    newvol = heldToSetting("EffectsVolume", newvol);
    scenesettings::FXV = newvol;
    PrefStore::current().setFloat(prefkey::kFXV, newvol);
}

void PauseMenu::Musvol(float newvol) {
    newvol = heldToSetting("MusicVolume", newvol);
    scenesettings::MscV = newvol;
    PrefStore::current().setFloat(prefkey::kMscV, newvol);
}

void PauseMenu::FOV(float newvallue) {
    newvallue = heldToSetting("FieldOfView", newvallue);
    scenesettings::FOV = newvallue;
    for (const Ref<Camera>& c : cams)
        if (c) c->fieldOfView = newvallue;
    // The player's camera is set separately from the `cams` list, whose entries may be empty.
    if (Camera* c = playerCamera()) c->fieldOfView = newvallue;
}

void PauseMenu::Sensetivity(float speed) {
    speed = heldToSetting("Sensitivity", speed);
    if (Slider* s = SensSld.get()) s->setValueWithoutNotify(speed);
    scenesettings::sens = speed;
}

void PauseMenu::Scatter(float newscat) {
    newscat = heldToSetting("Scatter", newscat);
    scenesettings::Scat = newscat;
    // The launcher holds its own `scat`, so writing the static field alone would not change a
    // launcher already in the scene.
    if (SLite* launcher = gun ? gun->get<SLite>() : nullptr) launcher->scat = newscat;
    PrefStore::current().setFloat(prefkey::kScat, newscat);
}

void PauseMenu::SliderGravity(float frc) {
    // The slider works on the square root of gravity, which gives finer control at low values: 2
    // pulls down at 4 and 3 at 9. Squaring also drops the sign, so the pull is never upward.
    if (Scene* s = scene()) s->system<PhysicsWorld>().setGravity({0, -frc * frc, 0});
}

void PauseMenu::HandGravity(float frc) {
    // Marks gravity as the player's choice, which the map flow reads through `gravityByHand()`.
    // `SetGravity` leaves the mark alone, so code that sets gravity must not come through here.
    gravityByHand_ = true;
    SliderGravity(frc);
}

void PauseMenu::SetGravity(float frc) {
    SliderGravity(frc);
    if (Slider* s = GravitySld.get()) s->setValueWithoutNotify(frc);
}

void PauseMenu::DefaultGravity(bool Earthed) {
    float g = Earthed ? kEarthGravity : kMoonGravity;
    gravityByHand_ = true;
    // The slider takes the root because its value is squared when moved: moon gravity 1.635 shows
    // as about 1.279. The world gets `g` itself, free of rounding from the root.
    if (Slider* s = GravitySld.get()) s->setValueWithoutNotify(std::sqrt(g));
    if (Scene* s = scene()) s->system<PhysicsWorld>().setGravity({0, -g, 0});
}

void PauseMenu::SetJostType(int tp) {
    // Also returns when `jostickVarious` is empty, so without any variants the stick's mode is not
    // changed either.
    if (tp < 0 || tp >= int(jostickVarious.size())) return;
    // Hides every variant first, so one is left showing whichever mode was active before.
    for (const Ref<Entity>& variant : jostickVarious)
        setShown(variant, false);
    setShown(jostickVarious[size_t(tp)], true);
    if (MoveJoystick* stick = jostick.get()) stick->SetModeByInt(tp);
    if (OptionSelector* sel = jostTypeSel.get()) sel->setIndexWithoutNotify(tp);
}

void PauseMenu::ClearDebr(bool j) {
    Scene* s = scene();
    if (!s) return;
    std::vector<Entity*> found = s->findWithTag("Debries");
    // True visits every tagged entity, false every second one: of five found, indices 0, 2 and 4.
    // The step counts tagged entities, including those the test below then skips for lacking a
    // `DebrieSet` or a `Rigidbody`.
    for (size_t i = 0; i < found.size(); i += j ? 1 : 2) {
        Entity* e = found[i];
        DebrieSet* fragment = e->get<DebrieSet>();
        if (fragment && e->get<Rigidbody>()) fragment->Dimolished(true, 1);
    }
}

} // namespace destruct
