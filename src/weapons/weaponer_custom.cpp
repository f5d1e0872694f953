// Weaponer's custom-charge panel: typed values, the launch/place switch, equipping and the suggestion line.
#include "weapons/weaponer.h"

#include "explosions/charge.h"
#include "platform/scene/entity.h"
#include "platform/scene/template.h"
#include "platform/store/pref_store.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "settings/pref_keys.h"
#include "settings/presence_flag.h"
#include "weapons/decimal_text.h"
#include "weapons/slite.h"

#include <cmath>
#include <filesystem>

namespace destruct {

namespace {

// Keeps the player's custom charge. Each edit handler turns the typed text into a number; an
// unusable one is replaced in the field by the old value, and a usable one goes to `customstats`
// and the preferences and refreshes the suggestions. Nothing reaches the charge until
// `EquipWeapon` copies the values into its template and arms the launcher. Accepted edits clear
// the equipped tick, because the template no longer matches what is typed. The two checks at the
// end report problems as text and change nothing.
constexpr int kPower = 0, kRadius = 1, kDuration = 2;
constexpr float kPeakShare = 0.8f; // the volume reaches its peak at this share of the duration

// An index past the end and a reference that resolves to nothing both give null, so callers need
// one test.
template <class T> T* at(const std::vector<Ref<T>>& v, size_t i) {
    return i < v.size() ? v[i].get() : nullptr;
}

} // namespace

// `customstats` is indexed unchecked: `index` must be 0 to 2, which `awake` makes room for.
void Weaponer::writeField(int index) {
    if (InputField* f = at(inputStats, size_t(index))) f->setText(plainDecimal(customstats[size_t(index)]));
}

void Weaponer::SetCPower(std::string val) {
    float power = customValue(std::move(val));
    // Only 0 is refused. A negative power is allowed and selects the other effect and the other
    // suggestion formulas.
    if (power == 0) {
        writeField(kPower);
        return;
    }
    customstats[kPower] = power;
    PrefStore::current().setFloat(prefkey::kCusPower, power);
    SuggestRecalc(true);
}

void Weaponer::SetCRadius(std::string val) {
    float radius = customValue(std::move(val));
    // Unlike power, radius must be positive: the suggestions divide by a root of it when power is
    // negative.
    if (radius <= 0) {
        writeField(kRadius);
        return;
    }
    customstats[kRadius] = radius;
    PrefStore::current().setFloat(prefkey::kCusRadius, radius);
    SuggestRecalc(false);
}

void Weaponer::SetCDuration(std::string val) {
    float duration = customValue(std::move(val));
    // Duration is a divisor in both branches of `SuggestRecalc`, so 0 must not get through.
    if (duration <= 0) {
        writeField(kDuration);
        return;
    }
    customstats[kDuration] = duration;
    PrefStore::current().setFloat(prefkey::kCusDuration, duration);
    SuggestRecalc(false);
}

void Weaponer::FireMod(bool sht) {
    setPresenceFlag(prefkey::kFiring, sht);
    // The switch decides which of two templates is armed, so the tick is cleared until the charge
    // is equipped again.
    showCheckmark(false);
}

void Weaponer::ExplosionVisual(bool incr) {
    int count = int(explosVisPresets.size());
    if (count == 0) return;
    // Wraps at both ends: with 2 effects, next from 1 gives 0 and previous from 0 gives 1.
    explVisual = incr ? (explVisual + 1 >= count ? 0 : explVisual + 1)
                      : (explVisual - 1 < 0 ? count - 1 : explVisual - 1);
    PrefStore::current().setInt(prefkey::kExplosionVisual, explVisual);
}

void Weaponer::EquipWeapon() {
    // Marks the shown pack as armed; with the custom panel shown, `GoPlay` then leaves the
    // launcher as set below.
    usepack = cpack;
    bool launched = shootTgl && shootTgl->isOn();
    const TemplateRef& chosen = launched ? customBulFire : customBul;
    float power = customstats[kPower], radius = customstats[kRadius], duration = customstats[kDuration];
    // The sign of the power picks the effect, matching the order of the preset lists: 100 gives
    // index 1, -10 gives index 0.
    explVisual = power > 0 ? 1 : 0;
    // The template itself takes the values, so every later spawn of it carries them.
    if (const Template* t = chosen.get())
        if (auto* charge = t->root().get<Charge>()) {
            // A duration of 0.2 puts the peak at 0.16.
            charge->peakTime = duration * kPeakShare;
            charge->duration = duration;
            charge->radius = radius;
            charge->force = power;
            auto pick = [this](const std::vector<TemplateRef>& presets) {
                // A list too short for the index yields an empty reference instead of a read past
                // its end.
                return size_t(explVisual) < presets.size() ? presets[size_t(explVisual)] : TemplateRef{};
            };
            charge->Explosion = {pick(explosVisPresets), pick(explosVisPresets2)};
        }
    if (SLite* sl = SLite::SL.get()) {
        sl->launchPrefab = chosen;
        sl->useType = launched ? SLite::kLaunch : SLite::kPlace;
    }
    showCheckmark(true);
}

// The suggested power always comes from the typed radius and duration. The other two come from
// `c`, which is the typed power after a power edit and the suggested power otherwise.
void Weaponer::SuggestRecalc(bool pwrC) {
    float p = customstats[kPower], r = customstats[kRadius], d = customstats[kDuration];
    float power, radius, duration;
    if (p > 0) {
        // With power 100, radius 1.5 and duration 0.2 this gives 7 * 2.25 / 0.2 = 78.75. From that
        // `c` the radius is about 1.98 and the duration about 0.29; from the typed 100 they are
        // about 2.24 and 0.32.
        power = 7 * r * r / d;
        float c = pwrC ? p : power;
        radius = std::sqrt(c / 20);
        duration = std::sqrt(std::sqrt(c * radius) / 150);
    } else {
        // Here `c` is negative, so the minus signs below keep the root and the duration positive.
        // Power -10, radius 1.5 and duration 0.2 give -7.5, then a radius of about 6.12 and a
        // duration of about 23.7.
        power = -r / d;
        float c = pwrC ? p : power;
        radius = std::sqrt(-5 * c);
        duration = -c / std::sqrt(r / 15);
    }
    showCheckmark(false);
    if (Text* t = at(suggestStatsT, 0)) t->text = plainDecimal(power);
    if (Text* t = at(suggestStatsT, 1)) t->text = tenthsText(radius);
    if (Text* t = at(suggestStatsT, 2)) t->text = tenthsText(duration);
}

// Collects every problem instead of stopping at the first; an empty list means none was found.
std::vector<std::string> Weaponer::checkCatalogue(const std::string& file) const {
    std::vector<std::string> out;
    auto where = [&](size_t p) { return file + ": packs[" + std::to_string(p) + "]"; };
    if (packs.size() <= size_t(kCustomPack))
        out.push_back(file + ": packs: needs " + std::to_string(kCustomPack + 1) +
                      " packs, the last one the custom charge, has " + std::to_string(packs.size()));
    for (size_t p = 0; p < packs.size(); ++p)
        for (size_t g = 0; g < packs[p].guns.size(); ++g) {
            const GunPack::Guns& gun = packs[p].guns[g];
            std::string field = where(p) + ".guns[" + std::to_string(g) + "]";
            if (!gun.wepPrefab)
                out.push_back(field + ".wepPrefab: no template \"" + gun.wepPrefab.name + "\"");
            if (gun.useType < SLite::kLaunch || gun.useType > SLite::kAirDrop)
                out.push_back(field + ".useType: " + std::to_string(gun.useType) +
                              " is not a fire mode 0 to 3");
        }
    for (auto [name, ref] :
         {std::pair{"customBul", &customBul}, std::pair{"customBulFire", &customBulFire}}) {
        const Template* t = ref->get();
        if (!t)
            out.push_back(file + ": " + name + ": no template \"" + ref->name + "\"");
        else if (!t->root().get<Charge>())
            out.push_back(file + ": " + name + ": \"" + ref->name + "\" has no Charge");
    }
    // Two effects are required because `EquipWeapon` uses index 0 or 1 in both lists.
    for (auto [name, list] : {std::pair{"explosVisPresets", &explosVisPresets},
                              std::pair{"explosVisPresets2", &explosVisPresets2}})
        if (list->size() != 2)
            out.push_back(file + ": " + name + ": needs 2 effects, has " + std::to_string(list->size()));
    return out;
}

std::vector<std::string> Weaponer::checkIcons(const std::string& assetsDir, const std::string& file) const {
    std::vector<std::string> out;
    for (size_t p = 0; p < packs.size(); ++p)
        for (size_t g = 0; g < packs[p].guns.size(); ++g) {
            const std::string& sprite = packs[p].guns[g].sprite;
            std::string field =
                file + ": packs[" + std::to_string(p) + "].guns[" + std::to_string(g) + "].sprite";
            // An unnamed picture is reported on its own, as the path built from it would be just
            // ".png".
            if (sprite.empty())
                out.push_back(field + ": no picture named");
            else if (!std::filesystem::is_regular_file(assetsDir + "/" + sprite + ".png"))
                out.push_back(field + ": no icon file " + sprite + ".png (./dev icons renders it)");
        }
    return out;
}

} // namespace destruct
