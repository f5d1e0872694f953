// The stored settings table, and loading, sanitising and applying its values.
#include "settings/stored_settings.h"

#include "platform/core/log.h"
#include "platform/scene/entity.h"
#include "platform/scene/reflection.h"
#include "platform/store/pref_store.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "settings/debris_level.h"
#include "settings/pref_keys.h"
#include "settings/scenesettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <utility>

namespace destruct {

namespace {

using K = SettingKind;
using S = scenesettings;

// Yields null while no scene's record is active, so each helper below that goes through it tests
// the result first.
scenesettings* record() {
    return S::SS.get();
}

// The record's per-scene fields, read and loaded through its singleton.
template <auto Member> float instanceField() {
    // With no record the reading is 0, the same as a real zero, so the caller can't tell the two
    // apart.
    scenesettings* ss = record();
    return ss ? float(ss->*Member) : 0.0f;
}
// The cast follows the field's own type: a bool takes anything but 0 as true, and an int drops the
// fraction, so 2.7 loads as 2. With no record the value is dropped silently.
template <auto Member> void loadInstanceField(float v) {
    using T = std::remove_reference_t<decltype(std::declval<S&>().*Member)>;
    if (scenesettings* ss = record()) {
        if constexpr (std::is_same_v<T, bool>)
            ss->*Member = v != 0;
        else
            ss->*Member = T(v);
    }
}
// Class-wide values exist without a running record, so no null test is needed here or in the
// loader below.
template <auto* Static> float staticField() {
    return float(*Static);
}
template <auto* Static> void loadStaticField(float v) {
    using T = std::remove_reference_t<decltype(*Static)>;
    *Static = T(v);
}

// Reads back in the setting's units rather than as a time scale: a `rate` of 0.09 gives 0.3.
float gameSpeedSetting() {
    scenesettings* ss = record();
    return ss ? ss->getSliderRate() : 0.0f;
}
// The record squares it when it applies the speed at the end of its loading.
void loadGameSpeed(float s) {
    // Until that squaring `rate` holds the plain setting, so a read through gameSpeedSetting in
    // between would take one root too many: a loaded 0.3 would read as about 0.55.
    if (scenesettings* ss = record()) ss->rate = s;
}
// The record holds an int here, so any nonzero value is folded to 1 to match the two values a
// switch can have.
float visualExplosions() {
    return S::explosion != 0 ? 1.0f : 0.0f;
}
void loadVisualExplosions(float on) {
    S::explosion = on != 0 ? 1 : 0;
}

// The page prefixes join with the literal that follows them in a row, giving one path under the
// canvas. They have to be macros for that, and are undefined again after the table.
#define GAME_PAGE "PauseMenuRoot/PauseMenu/Pages/Game/"
#define GRAPHICS_PAGE "PauseMenuRoot/PauseMenu/Pages/Graphics/"

// To add a setting, add its row here; the page that shows it binds its control to the handler.
const StoredSetting kSettings[] = {
    {.name = "VisualExplosions",
     .key = prefkey::kNoVisExpl,
     .kind = K::Switch,
     .fallback = 1,
     .onWhenPresent = false,
     .field = visualExplosions,
     .load = loadVisualExplosions,
     .control = GAME_PAGE "VisualExplosions",
     .handler = "PauseMenu.ToggleVisExplosion"},
    {.name = "CollisionDamage",
     .key = prefkey::kColDamage,
     .kind = K::Switch,
     .field = instanceField<&S::ProDest>,
     .load = loadInstanceField<&S::ProDest>,
     .control = GAME_PAGE "CollisionDamage",
     .handler = "PauseMenu.ToggleCollisionDamage"},
    {.name = "ExplosionLight",
     .key = prefkey::kNoLight,
     .kind = K::Switch,
     .fallback = 1,
     .onWhenPresent = false,
     .field = instanceField<&S::Light>,
     .load = loadInstanceField<&S::Light>,
     .control = GAME_PAGE "ExplosionLight",
     .handler = "PauseMenu.LightExpl"},
    {.name = "AdditionalDebris",
     .key = prefkey::kNoAddDeb,
     .kind = K::Switch,
     .fallback = 1,
     .onWhenPresent = false,
     .field = instanceField<&S::AdditionDebs>,
     .control = GAME_PAGE "AdditionalDebris",
     .handler = "PauseMenu.AdditDeb"},
    {.name = "AmbientOcclusion",
     .key = prefkey::kAO,
     .kind = K::Switch,
     .control = GRAPHICS_PAGE "AmbientOcclusion",
     .handler = "PauseMenu.AmbientOcclusion"},
    {.name = "Vignette",
     .key = prefkey::kNoVignette,
     .kind = K::Switch,
     .fallback = 1,
     .onWhenPresent = false,
     .control = GRAPHICS_PAGE "Vignette",
     .handler = "PauseMenu.Vignette"},
    {.name = "Blur",
     .key = prefkey::kBlur,
     .kind = K::Switch,
     .control = GRAPHICS_PAGE "Blur",
     .handler = "PauseMenu.Blur"},
    {.name = "Smoke",
     .key = prefkey::kNoSmoke,
     .kind = K::Switch,
     .fallback = 1,
     .onWhenPresent = false,
     .field = instanceField<&S::Smoke>,
     .load = loadInstanceField<&S::Smoke>,
     .control = GAME_PAGE "Smoke",
     .handler = "PauseMenu.SmokeToggle"},
    {.name = "Sticking",
     .key = prefkey::kNoVelcro,
     .kind = K::Switch,
     .fallback = 1,
     .onWhenPresent = false,
     .field = instanceField<&S::velcro>,
     .control = GAME_PAGE "Sticking",
     .handler = "PauseMenu.VelcroToggle"},
    {.name = "FrameRateCap",
     .key = prefkey::kHightFPS,
     .kind = K::Switch,
     .control = GRAPHICS_PAGE "FrameRateCap",
     .handler = "PauseMenu.HightFPS"},
    {.name = "InstantSpeed",
     .key = prefkey::kInstantSpeedChange,
     .kind = K::Switch,
     .field = instanceField<&S::forceTimeChange>,
     .control = GAME_PAGE "InstantSpeed",
     .handler = "PauseMenu.InstantSpeedChange"},
    {.name = "ImpactSlowMotion",
     .key = prefkey::kNoImpactSlowMo,
     .kind = K::Switch,
     .fallback = 1,
     .onWhenPresent = false,
     .field = instanceField<&S::impactSlowMo>,
     .load = loadInstanceField<&S::impactSlowMo>,
     .control = GAME_PAGE "ImpactSlowMotion",
     .handler = "PauseMenu.ImpactSlowMotion"},
    {.name = "Interpolation",
     .key = prefkey::kNoInterpolation,
     .kind = K::Switch,
     .fallback = 1,
     .onWhenPresent = false,
     .field = instanceField<&S::interpolation>,
     .control = GAME_PAGE "Interpolation",
     .handler = "PauseMenu.InterpolationToggle"},
    {.name = "StickMode",
     .key = prefkey::kJostType,
     .kind = K::Whole,
     .hi = 2,
     .control = GAME_PAGE "StickMode",
     .handler = "PauseMenu.SetJostType"},
    {.name = "DebrisDetail",
     .key = prefkey::kType,
     .kind = K::Whole,
     .lo = debris_level::kLowest,
     .hi = debris_level::kHighest,
     .field = instanceField<&S::type>,
     .load = loadInstanceField<&S::type>,
     .control = GAME_PAGE "DebrisDetail",
     .handler = "PauseMenu.DebriesAmount"},
    {.name = "PhysicsQuality",
     .key = prefkey::kFDT,
     .kind = K::Number,
     .lo = 0.3f,
     .hi = 2,
     .fallback = 0.8f,
     .atZero = AtZero::Fallback,
     .field = staticField<&S::FDT>,
     .control = GAME_PAGE "PhysicsQuality",
     .handler = "PauseMenu.PhysQualSpeed"},
    {.name = "ExplosionEffects",
     .key = prefkey::kExplosionPack,
     .kind = K::Whole,
     .field = instanceField<&S::explosionPack>,
     .control = GAME_PAGE "ExplosionEffects",
     .handler = "PauseMenu.SetExplosionPack"},
    {.name = "DebrisLimit",
     .key = prefkey::kDebrisLimit,
     .kind = K::Whole,
     .hi = 10000,
     .fallback = 200,
     .field = instanceField<&S::maxDebris>,
     .load = loadInstanceField<&S::maxDebris>,
     .control = GAME_PAGE "DebrisLimit",
     .handler = "PauseMenu.DebrisLimit"},
    {.name = "Scatter",
     .key = prefkey::kScat,
     .kind = K::Number,
     .hi = 50,
     .perScene = true,
     .field = staticField<&S::Scat>,
     .load = loadStaticField<&S::Scat>,
     .control = GAME_PAGE "Scatter",
     .handler = "PauseMenu.Scatter"},
    {.name = "EffectsVolume",
     .key = prefkey::kFXV,
     .kind = K::Number,
     .fallback = 0.2f,
     .keptWhenAbsent = true,
     .field = staticField<&S::FXV>,
     .load = loadStaticField<&S::FXV>,
     .control = GAME_PAGE "EffectsVolume",
     .handler = "PauseMenu.FXvol"},
    {.name = "MusicVolume",
     .key = prefkey::kMscV,
     .kind = K::Number,
     .fallback = 0.2f,
     .keptWhenAbsent = true,
     .field = staticField<&S::MscV>,
     .load = loadStaticField<&S::MscV>,
     .control = GAME_PAGE "MusicVolume",
     .handler = "PauseMenu.Musvol"},
    {.name = "Sensitivity",
     .key = prefkey::kSens,
     .kind = K::Number,
     .lo = 0.1f,
     .hi = 5,
     .fallback = 1,
     .atZero = AtZero::Fallback,
     .keptWhenAbsent = true,
     .field = staticField<&S::sens>,
     .load = loadStaticField<&S::sens>,
     .control = GAME_PAGE "Sensitivity",
     .handler = "PauseMenu.Sensetivity"},
    {.name = "FieldOfView",
     .key = prefkey::kFOV,
     .kind = K::Number,
     .lo = 30,
     .hi = 110,
     .fallback = 60,
     .keptWhenAbsent = true,
     .field = staticField<&S::FOV>,
     .load = loadStaticField<&S::FOV>,
     .control = GAME_PAGE "FieldOfView",
     .handler = "PauseMenu.FOV"},
    {.name = "GameSpeed",
     .key = prefkey::kGameSpeed,
     .kind = K::Number,
     .lo = 0.05f,
     .hi = 1.5f,
     .fallback = 0.3f,
     .atZero = AtZero::Stops,
     .field = gameSpeedSetting,
     .load = loadGameSpeed,
     .control = GAME_PAGE "GameSpeed",
     .handler = "PauseMenu.GameSpeed"},
    // Left unset, the touch layout follows the screen: shown where there is touch (TouchLayout).
    {.name = "TouchControls",
     .key = prefkey::kTouchControls,
     .kind = K::OnOffAuto,
     .lo = -1,
     .hi = 1,
     .fallback = -1,
     .control = GAME_PAGE "TouchControls",
     .handler = "TouchLayout.TouchControls"},
    {.name = "AutoFirePeriod",
     .key = prefkey::kAutoGunTime,
     .kind = K::Period,
     .lo = 0.1f,
     .hi = 5,
     .fallback = 1,
     .control = "WeaponBar/AutoRate",
     .handler = "SLite.SetAutoSpeed"},
};

#undef GAME_PAGE
#undef GRAPHICS_PAGE

// Nine significant digits are enough to tell any two floats apart, so a value survives being
// turned into text and parsed again. The price is visible rounding: 0.3f prints as 0.300000012.
std::string numberText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

/// The handler's argument as the console writes it.
std::string argumentText(const StoredSetting& s, float storeValue) {
    // Whole kinds are written without a decimal point, and the auto state passes as -1. The
    // default case serves Number and Period, and only there do the units change: a period of 0.5 s
    // is written as the rate 2.
    switch (s.kind) {
    case K::Switch:
        return storeValue != 0 ? "true" : "false";
    case K::Whole:
    case K::OnOffAuto:
        return std::to_string(int(storeValue));
    default:
        return numberText(controlValue(s, storeValue));
    }
}

// Both numbers are in store units, so for a period the message shows seconds, not the rate on the
// control.
void warnFixed(const StoredSetting& s, float from, float to) {
    log::warn(std::string("settings: stored \"") + s.key + "\" " + numberText(from) + " is not a valid " +
              s.name + "; using " + numberText(to));
}

} // namespace

// The view refers to a table of static storage, so it and pointers to its rows stay valid while
// the program runs.
std::span<const StoredSetting> storedSettings() {
    return kSettings;
}

// Compares the text exactly, case included, and returns the first match, so a row that repeats a
// name would never be found.
const StoredSetting* findStoredSetting(const std::string& name) {
    for (const StoredSetting& s : kSettings)
        if (name == s.name) return &s;
    return nullptr;
}

// The order of the tests matters, since the special meanings of 0 must be settled before the
// clamp. Physics quality turns 0 or -1 into its default 0.8 but raises 0.1 to 0.3. Game speed
// keeps exactly 0, while 0.01 and -1 both become 0.05. Whole kinds lose their fraction before
// clamping, so a stick mode of 2.7 becomes 2.
float sanitizedValue(const StoredSetting& s, float v, bool warn) {
    float out = v;
    // Has to come first: a NaN fails every comparison and would pass through the clamp unchanged.
    // An infinity also gets the default here, not the nearest limit.
    if (!std::isfinite(v))
        out = s.fallback;
    else if (v <= 0 && s.atZero == AtZero::Fallback)
        out = s.fallback;
    else if (v == 0 && s.atZero == AtZero::Stops)
        out = 0;
    else
        out = std::clamp(s.kind == K::Whole || s.kind == K::OnOffAuto ? std::trunc(v) : v, s.lo, s.hi);
    if (warn && !(out == v)) warnFixed(s, v, out);
    return out;
}

float heldToSetting(const char* name, float v) {
    const StoredSetting* s = findStoredSetting(name);
    // An unknown name has no range to apply, so the value passes through unchanged and unlogged.
    if (!s) return v;
    // Warnings are off in this call because the handler's own message, which gives the range,
    // follows; otherwise a change would be logged twice.
    float out = sanitizedValue(*s, v, false);
    if (!(out == v))
        log::warn(std::string("settings: ") + name + " " + numberText(v) + " is outside " +
                  numberText(s->lo) + " to " + numberText(s->hi) + "; using " + numberText(out));
    return out;
}

float heldToRange(const std::string& name, double v, float lo, float hi) {
    // Clamping happens in double, before narrowing, so a huge input such as 1e300 becomes `hi`
    // instead of overflowing the float. Infinities go to the nearest limit, unlike in
    // sanitizedValue. `lo` must not exceed `hi`, as std::clamp requires.
    const float out = std::isnan(v) ? lo : float(std::clamp(v, double(lo), double(hi)));
    // Tests the input against the limits instead of comparing it with `out`: 0.1 changes slightly
    // when narrowed to float and would otherwise be reported although it is in range.
    if (std::isnan(v) || v < lo || v > hi)
        log::warn("settings: " + name + " " + numberText(v) + " is outside " + numberText(lo) + " to " +
                  numberText(hi) + "; using " + numberText(out));
    return out;
}

float storedValue(const StoredSetting& s, bool warn) {
    const PrefStore& p = PrefStore::current();
    // Only the key's presence counts, not its content or the fallback. For a row with
    // `onWhenPresent` false, such as Smoke, a present key gives 0 and an absent one gives 1. A new
    // switch row needs a fallback that agrees with this.
    if (s.kind == K::Switch) return p.has(s.key) == s.onWhenPresent ? 1.0f : 0.0f;
    // `keptWhenAbsent` is not considered here, so a caller that wants to keep the old value must
    // check for the key itself.
    if (!p.has(s.key)) return s.fallback;
    bool whole = s.kind == K::Whole || s.kind == K::OnOffAuto;
    // The getter must match the type the kind is stored as, so the whole kinds read an int and the
    // others a float.
    float v = whole ? float(p.getInt(s.key, int(s.fallback))) : p.getFloat(s.key, s.fallback);
    return sanitizedValue(s, v, warn);
}

float startValue(const StoredSetting& s) {
    // Must precede the record test: Scatter also has a field and a loader, and its class-wide
    // value would otherwise carry over from the previous scene.
    if (s.perScene) return s.fallback;
    // Needs the record to have loaded already, since per-scene fields read 0 without one. Rows
    // with a field but no loader, such as PhysicsQuality, fall through to the store.
    if (s.load && s.field) return s.field();
    return storedValue(s);
}

// A period must not be 0 here; the range of AutoFirePeriod starts at 0.1 s, so a sanitised value
// meets that.
float controlValue(const StoredSetting& s, float storeValue) {
    return s.kind == K::Period ? 1 / storeValue : storeValue;
}

float storeValueOf(const StoredSetting& s, float controlValue) {
    return s.kind == K::Period ? 1 / controlValue : controlValue;
}

// Inversion reverses the order, so the longest period gives the lowest rate: 0.1 to 5 s becomes
// 0.2 to 10 a second.
float controlMin(const StoredSetting& s) {
    return s.kind == K::Period ? 1 / s.hi : s.lo;
}

float controlMax(const StoredSetting& s) {
    return s.kind == K::Period ? 1 / s.lo : s.hi;
}

// The result is the row's entity; the widget itself is looked up among its children by the
// callers.
Entity* settingControl(const StoredSetting& s, Entity* canvas) {
    return canvas && s.control ? canvas->find(s.control) : nullptr;
}

void showOnControl(const StoredSetting& s, Entity* canvas, float storeValue) {
    Entity* row = settingControl(s, canvas);
    // Without the second test an undecided -1 would count as nonzero and switch the toggle on.
    if (!row || (s.kind == K::OnOffAuto && storeValue < 0)) return;
    // The widget found decides how the value is shown, not the setting's kind. Toggle is tried
    // first, then slider, then selector, and shownOnControl uses the same order so that both
    // address the same widget.
    if (Toggle* t = row->getInChildren<Toggle>(true))
        t->setIsOnWithoutNotify(storeValue != 0);
    else if (Slider* slider = row->getInChildren<Slider>(true))
        slider->setValueWithoutNotify(controlValue(s, storeValue));
    else if (OptionSelector* sel = row->getInChildren<OptionSelector>(true))
        sel->setIndexWithoutNotify(int(storeValue));
}

std::optional<float> shownOnControl(const StoredSetting& s, Entity* canvas) {
    Entity* row = settingControl(s, canvas);
    if (!row) return std::nullopt;
    // A toggle has two states, so an `OnOffAuto` reads as 1 or 0 here even while the store leaves
    // it at -1.
    if (Toggle* t = row->getInChildren<Toggle>(true)) return t->isOn() ? 1.0f : 0.0f;
    if (Slider* slider = row->getInChildren<Slider>(true)) return storeValueOf(s, slider->value());
    if (OptionSelector* sel = row->getInChildren<OptionSelector>(true)) return float(sel->index());
    return std::nullopt;
}

// The value is not sanitised here, so callers do that first, as the console command does. True
// means the handler was called, not that it accepted the value.
bool applyStoredSetting(const StoredSetting& s, float storeValue) {
    // A std::string must not be built from a null pointer, hence the test for rows without a
    // handler.
    std::string address = s.handler ? s.handler : "";
    size_t dot = address.find('.');
    if (dot == std::string::npos) return false;
    // The text before the first dot names the owner and the rest the method: "PauseMenu.FOV" calls
    // FOV on PauseMenu.
    const Reflection::Owner* owner = Reflection::findOwner(address.substr(0, dot));
    Component* target = owner ? owner->get() : nullptr;
    const TypeReflection* type = owner ? Reflection::find(owner->typeName) : nullptr;
    // An absent owner is an ordinary outcome, reported only through the return value and left to
    // the caller to mention.
    if (!target || !type) return false;
    auto method = type->methods.find(address.substr(dot + 1));
    // The owner is present but lacks the method, which points to a mismatch between the table and
    // the reflected class, so this case is logged as an error.
    if (method == type->methods.end()) {
        log::error("settings: " + std::string(s.name) + " has no handler " + address);
        return false;
    }
    method->second(target, {argumentText(s, storeValue)});
    return true;
}

} // namespace destruct
