// The table of stored settings: each one's key, kind, range, default, record field, control and handler.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace destruct {

class Entity;

/// How a setting sits in the preference store.
enum class SettingKind {
    Switch, ///< presence flag; its value is 1 (on) or 0 (off)
    Whole,  ///< int key
    Number, ///< float key
    Period, ///< float key holding seconds; the control and the handler take its inverse, a rate a second
    /// int key: 1 on, 0 off; absent (value -1) the game decides, and the switch shows what it decided
    OnOffAuto,
};

/// What a stored value of 0 or less means.
enum class AtZero {
    Clamp,    ///< nothing special: it is held to the range like any other value
    Fallback, ///< not a value of this setting (look sensitivity, physics quality): the default applies
    Stops,    ///< exactly 0 is kept: the game was left with time stopped
};

/// One stored setting, declared once. The record loads it, the pause menu restores it, the settings page
/// takes its slider's range from it and the console lists it. Values are in the store's units.
struct StoredSetting {
    const char* name; ///< the console's name for it
    const char* key;  ///< preference key
    SettingKind kind;
    float lo = 0, hi = 1;          ///< range; loading holds a stored value to it
    float fallback = 0;            ///< the value when the key is absent (switches: 1 on, 0 off)
    bool onWhenPresent = true;     ///< switches: the key's presence means on (else it means off)
    AtZero atZero = AtZero::Clamp; ///< what a stored 0 or less means
    bool perScene = false;         ///< every scene starts at the default; the key is written, never restored
    bool keptWhenAbsent = false;   ///< an absent key leaves the record's value as it was (a reload keeps it)
    float (*field)() = nullptr;    ///< the settings record's value; null when the record holds none
    /// Sets the record's value at its activation; null for those the pause menu's start-up pass restores.
    void (*load)(float) = nullptr;
    const char* control = nullptr; ///< the widget, as a path under the canvas; null when none
    const char* handler = nullptr; ///< the operation that applies a value, as the console calls it
};

/// Every stored setting, in the order they are loaded and restored.
std::span<const StoredSetting> storedSettings();
/// The setting of that console name, or null.
const StoredSetting* findStoredSetting(const std::string& name);

/// The value the store holds for `s`, or its default when absent; a value outside the range, or not a
/// number, is held to the range (or replaced by the default) with a warning in the log.
float storedValue(const StoredSetting& s, bool warn = true);
/// `v` made a valid value of `s` as loading does; `warn` logs what was changed.
float sanitizedValue(const StoredSetting& s, float v, bool warn);
/// `v` held to the range of the setting called `name` as loading holds it, for a handler or console
/// field given a value no control offers; a changed value is logged as a warning.
float heldToSetting(const char* name, float v);
/// `v` held to [lo, hi] (not a number: lo) for a value no setting's control offers, logged as a warning
/// under `name` when changed.
float heldToRange(const std::string& name, double v, float lo, float hi);
/// The value the pause menu's start-up pass applies: the default for `perScene`, the record's value for
/// what the record loads (so both show one value), else the stored one.
float startValue(const StoredSetting& s);

/// A value in the units its control shows and its handler takes (a rate for a `Period`).
float controlValue(const StoredSetting& s, float storeValue);
/// The other way round.
float storeValueOf(const StoredSetting& s, float controlValue);
/// The control's range in its own units: lo and hi swapped and inverted for a `Period`.
float controlMin(const StoredSetting& s);
float controlMax(const StoredSetting& s);

/// The setting's control under `canvas`, or null.
Entity* settingControl(const StoredSetting& s, Entity* canvas);
/// Puts a store value on the control without raising its event; an `OnOffAuto` left to the game (-1) is
/// left for the setting's owner to show.
void showOnControl(const StoredSetting& s, Entity* canvas, float storeValue);
/// What the control shows, in store units; empty when there is no control.
std::optional<float> shownOnControl(const StoredSetting& s, Entity* canvas);

/// Calls the setting's handler with a store value through the console's reflection; false when the
/// handler's owner is not in the scene.
bool applyStoredSetting(const StoredSetting& s, float storeValue);

} // namespace destruct
