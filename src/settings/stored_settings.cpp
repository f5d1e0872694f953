// The stored settings table, and loading, sanitising and applying its values.
#include "settings/stored_settings.h"

#include "platform/core/log.h"
#include "platform/scene/reflection.h"
#include "platform/store/pref_store.h"
#include "settings/pref_keys.h"
#include "settings/scenesettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace destruct {

namespace {

using K = SettingKind;
using S = scenesettings;

scenesettings* record() {
    return S::SS.get();
}

// The record's per-scene fields, read and loaded through its singleton.
template <auto Member> float instanceField() {
    scenesettings* ss = record();
    return ss ? float(ss->*Member) : 0.0f;
}
template <auto Member> void loadInstanceField(float v) {
    using T = std::remove_reference_t<decltype(std::declval<S&>().*Member)>;
    if (scenesettings* ss = record()) {
        if constexpr (std::is_same_v<T, bool>)
            ss->*Member = v != 0;
        else
            ss->*Member = T(v);
    }
}
template <auto* Static> float staticField() {
    return float(*Static);
}
template <auto* Static> void loadStaticField(float v) {
    using T = std::remove_reference_t<decltype(*Static)>;
    *Static = T(v);
}

float gameSpeedSetting() {
    scenesettings* ss = record();
    return ss ? ss->getSliderRate() : 0.0f;
}
// The record squares it when it applies the speed at the end of its loading.
void loadGameSpeed(float s) {
    if (scenesettings* ss = record()) ss->rate = s;
}
float visualExplosions() {
    return S::explosion != 0 ? 1.0f : 0.0f;
}
void loadVisualExplosions(float on) {
    S::explosion = on != 0 ? 1 : 0;
}

#define GAME_PAGE "PauseMenuRoot/PauseMenu/Pages/Game/"
#define GRAPHICS_PAGE "PauseMenuRoot/PauseMenu/Pages/Graphics/"

// To add a setting, add its row here; the page that shows it binds its control to the handler.
const StoredSetting kSettings[] = {
    {"VisualExplosions", prefkey::kNoVisExpl, K::Switch, 0, 1, 1, false, AtZero::Clamp, false,
     visualExplosions, loadVisualExplosions, GAME_PAGE "VisualExplosions", "PauseMenu.ToggleVisExplosion"},
    {"CollisionDamage", prefkey::kColDamage, K::Switch, 0, 1, 0, true, AtZero::Clamp, false,
     instanceField<&S::ProDest>, loadInstanceField<&S::ProDest>, GAME_PAGE "CollisionDamage",
     "PauseMenu.ToggleCollisionDamage"},
    {"ExplosionLight", prefkey::kNoLight, K::Switch, 0, 1, 1, false, AtZero::Clamp, false,
     instanceField<&S::Light>, loadInstanceField<&S::Light>, GAME_PAGE "ExplosionLight",
     "PauseMenu.LightExpl"},
    {"AdditionalDebris", prefkey::kNoAddDeb, K::Switch, 0, 1, 1, false, AtZero::Clamp, false,
     instanceField<&S::AdditionDebs>, loadInstanceField<&S::AdditionDebs>, GAME_PAGE "AdditionalDebris",
     "PauseMenu.AdditDeb"},
    {"AmbientOcclusion", prefkey::kAO, K::Switch, 0, 1, 0, true, AtZero::Clamp, false, nullptr, nullptr,
     GRAPHICS_PAGE "AmbientOcclusion", "PauseMenu.AmbientOcclusion"},
    {"Vignette", prefkey::kNoVignette, K::Switch, 0, 1, 1, false, AtZero::Clamp, false, nullptr, nullptr,
     GRAPHICS_PAGE "Vignette", "PauseMenu.Vignette"},
    {"Blur", prefkey::kBlur, K::Switch, 0, 1, 0, true, AtZero::Clamp, false, nullptr, nullptr,
     GRAPHICS_PAGE "Blur", "PauseMenu.Blur"},
    {"Smoke", prefkey::kNoSmoke, K::Switch, 0, 1, 1, false, AtZero::Clamp, false, instanceField<&S::Smoke>,
     loadInstanceField<&S::Smoke>, GAME_PAGE "Smoke", "PauseMenu.SmokeToggle"},
    {"Sticking", prefkey::kNoVelcro, K::Switch, 0, 1, 1, false, AtZero::Clamp, false,
     instanceField<&S::velcro>, loadInstanceField<&S::velcro>, GAME_PAGE "Sticking",
     "PauseMenu.VelcroToggle"},
    {"FrameRateCap", prefkey::kHightFPS, K::Switch, 0, 1, 0, true, AtZero::Clamp, false, nullptr, nullptr,
     GRAPHICS_PAGE "FrameRateCap", "PauseMenu.HightFPS"},
    {"InstantSpeed", prefkey::kInstantSpeedChange, K::Switch, 0, 1, 0, true, AtZero::Clamp, false,
     instanceField<&S::forceTimeChange>, loadInstanceField<&S::forceTimeChange>, GAME_PAGE "InstantSpeed",
     "PauseMenu.InstantSpeedChange"},
    {"Interpolation", prefkey::kNoInterpolation, K::Switch, 0, 1, 1, false, AtZero::Clamp, false,
     instanceField<&S::interpolation>, loadInstanceField<&S::interpolation>, GAME_PAGE "Interpolation",
     "PauseMenu.InterpolationToggle"},
    {"StickMode", prefkey::kJostType, K::Whole, 0, 2, 0, true, AtZero::Clamp, false, nullptr, nullptr,
     GAME_PAGE "StickMode", "PauseMenu.SetJostType"},
    {"DebrisDetail", prefkey::kType, K::Whole, -1, 5, 0, true, AtZero::Clamp, false, instanceField<&S::type>,
     loadInstanceField<&S::type>, GAME_PAGE "DebrisDetail", "PauseMenu.DebriesAmount"},
    {"PhysicsQuality", prefkey::kFDT, K::Number, 0.3f, 2, 0.8f, true, AtZero::Fallback, false,
     staticField<&S::FDT>, loadStaticField<&S::FDT>, GAME_PAGE "PhysicsQuality", "PauseMenu.PhysQualSpeed"},
    {"ExplosionEffects", prefkey::kExplosionPack, K::Whole, 0, 1, 0, true, AtZero::Clamp, false,
     instanceField<&S::explosionPack>, loadInstanceField<&S::explosionPack>, GAME_PAGE "ExplosionEffects",
     "PauseMenu.SetExplosionPack"},
    {"DebrisLimit", prefkey::kDebrisLimit, K::Whole, 0, 10000, 200, true, AtZero::Clamp, false,
     instanceField<&S::maxDebris>, loadInstanceField<&S::maxDebris>, GAME_PAGE "DebrisLimit",
     "PauseMenu.DebrisLimit"},
    {"Scatter", prefkey::kScat, K::Number, 0, 50, 0, true, AtZero::Clamp, true, staticField<&S::Scat>,
     loadStaticField<&S::Scat>, GAME_PAGE "Scatter", "PauseMenu.Scatter"},
    {"EffectsVolume", prefkey::kFXV, K::Number, 0, 1, 0.2f, true, AtZero::Clamp, false, staticField<&S::FXV>,
     loadStaticField<&S::FXV>, GAME_PAGE "EffectsVolume", "PauseMenu.FXvol"},
    {"MusicVolume", prefkey::kMscV, K::Number, 0, 1, 0.2f, true, AtZero::Clamp, false, staticField<&S::MscV>,
     loadStaticField<&S::MscV>, GAME_PAGE "MusicVolume", "PauseMenu.Musvol"},
    {"Sensitivity", prefkey::kSens, K::Number, 0.1f, 5, 1, true, AtZero::Fallback, false,
     staticField<&S::sens>, loadStaticField<&S::sens>, GAME_PAGE "Sensitivity", "PauseMenu.Sensetivity"},
    {"FieldOfView", prefkey::kFOV, K::Number, 30, 110, 60, true, AtZero::Clamp, false, staticField<&S::FOV>,
     loadStaticField<&S::FOV>, GAME_PAGE "FieldOfView", "PauseMenu.FOV"},
    {"GameSpeed", prefkey::kGameSpeed, K::Number, 0.05f, 1.5f, 0.3f, true, AtZero::Stops, false,
     gameSpeedSetting, loadGameSpeed, GAME_PAGE "GameSpeed", "PauseMenu.GameSpeed"},
    {"AutoFirePeriod", prefkey::kAutoGunTime, K::Period, 0.1f, 5, 1, true, AtZero::Clamp, false, nullptr,
     nullptr, "WeaponBar/AutoRate", "SLite.SetAutoSpeed"},
};

#undef GAME_PAGE
#undef GRAPHICS_PAGE

std::string numberText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

/// The handler's argument as the console writes it.
std::string argumentText(const StoredSetting& s, float storeValue) {
    switch (s.kind) {
    case K::Switch:
        return storeValue != 0 ? "true" : "false";
    case K::Whole:
        return std::to_string(int(storeValue));
    default:
        return numberText(controlValue(s, storeValue));
    }
}

void warnFixed(const StoredSetting& s, float from, float to) {
    log::warn(std::string("settings: stored \"") + s.key + "\" " + numberText(from) + " is not a valid " +
              s.name + "; using " + numberText(to));
}

} // namespace

std::span<const StoredSetting> storedSettings() {
    return kSettings;
}

const StoredSetting* findStoredSetting(const std::string& name) {
    for (const StoredSetting& s : kSettings)
        if (name == s.name) return &s;
    return nullptr;
}

float sanitizedValue(const StoredSetting& s, float v, bool warn) {
    float out = v;
    if (!std::isfinite(v))
        out = s.fallback;
    else if (v <= 0 && s.atZero == AtZero::Fallback)
        out = s.fallback;
    else if (v == 0 && s.atZero == AtZero::Stops)
        out = 0;
    else
        out = std::clamp(s.kind == K::Whole ? std::trunc(v) : v, s.lo, s.hi);
    if (warn && !(out == v)) warnFixed(s, v, out);
    return out;
}

float storedValue(const StoredSetting& s) {
    const PrefStore& p = PrefStore::current();
    if (s.kind == K::Switch) return p.has(s.key) == s.onWhenPresent ? 1.0f : 0.0f;
    if (!p.has(s.key)) return s.fallback;
    float v = s.kind == K::Whole ? float(p.getInt(s.key, int(s.fallback))) : p.getFloat(s.key, s.fallback);
    return sanitizedValue(s, v, true);
}

float startValue(const StoredSetting& s) {
    return s.perScene ? s.fallback : storedValue(s);
}

float controlValue(const StoredSetting& s, float storeValue) {
    return s.kind == K::Period ? 1 / storeValue : storeValue;
}

float storeValueOf(const StoredSetting& s, float controlValue) {
    return s.kind == K::Period ? 1 / controlValue : controlValue;
}

float controlMin(const StoredSetting& s) {
    return s.kind == K::Period ? 1 / s.hi : s.lo;
}

float controlMax(const StoredSetting& s) {
    return s.kind == K::Period ? 1 / s.lo : s.hi;
}

bool applyStoredSetting(const StoredSetting& s, float storeValue) {
    std::string address = s.handler ? s.handler : "";
    size_t dot = address.find('.');
    if (dot == std::string::npos) return false;
    const Reflection::Owner* owner = Reflection::findOwner(address.substr(0, dot));
    Component* target = owner ? owner->get() : nullptr;
    const TypeReflection* type = owner ? Reflection::find(owner->typeName) : nullptr;
    if (!target || !type) return false;
    auto method = type->methods.find(address.substr(dot + 1));
    if (method == type->methods.end()) {
        log::error("settings: " + std::string(s.name) + " has no handler " + address);
        return false;
    }
    method->second(target, {argumentText(s, storeValue)});
    return true;
}

} // namespace destruct
