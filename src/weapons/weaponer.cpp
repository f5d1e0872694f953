// Weaponer: registration, opening and closing the menu, pack panels, arming the launcher and the stats rows.
#include "weapons/weaponer.h"

#include "explosions/charge.h"
#include "platform/core/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/store/pref_store.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "settings/pref_keys.h"
#include "settings/presence_flag.h"
#include "settings/scenesettings.h"
#include "settings/time_hold.h"
#include "weapons/decimal_text.h"
#include "weapons/lrocket.h"
#include "weapons/slite.h"

namespace destruct {

// Runs the weapon menu: opening it freezes time and swaps the button bar for the menu, and closing
// it restores the speed and hands the chosen weapon to the launcher. Two selections are kept
// apart: `cpack` is the panel being viewed, while `usepack` and `cgun` name what is armed, so
// browsing packs does not change the weapon. `SetWeapon` turns the viewed pack into the armed one
// and writes the launcher at once, and `GoPlay` writes it again from the same pair. Placing the
// marker needs a menu that is laid out, so the first opening finishes in a routine.
DESTRUCT_REGISTER_COMPONENT(Weaponer);

namespace {

constexpr size_t kStatsPanel = 2; // a weapon button's child that holds its stats rows

void show(const Ref<Entity>& e, bool on) {
    if (Entity* x = e.get()) x->setActive(on);
}

/// The text widget of stats row `row`, or null.
Text* rowText(Entity& stats, size_t row) {
    // The widget sits on the row's first child, not on the row itself.
    Entity* r = stats.transform().child(row);
    Entity* t = r ? r->transform().child(0) : nullptr;
    return t ? t->get<Text>() : nullptr;
}

void setRow(Entity& stats, size_t row, float value) {
    if (Text* t = rowText(stats, row)) t->text = plainDecimal(value);
}

} // namespace

void GunPack::Guns::visitFields(FieldVisitor& v) {
    v.field("name", name);
    v.field("wepPrefab", wepPrefab);
    v.field("useType", useType);
    v.field("sprite", sprite);
}

void GunPack::visitFields(FieldVisitor& v) {
    v.field("packName", packName);
    v.field("pack", pack);
    v.field("guns", guns);
}

void Weaponer::visitFields(FieldVisitor& v) {
    v.field("inuse", inuse);
    v.field("customBul", customBul);
    v.field("customBulFire", customBulFire);
    v.field("explosVisPresets", explosVisPresets);
    v.field("explosVisPresets2", explosVisPresets2);
    v.field("menubat", menubat);
    v.field("setter", setter);
    v.field("placeUI", placeUI);
    v.field("curWeapon", curWeapon);
    v.field("packs", packs);
    v.field("suggestStatsT", suggestStatsT);
    v.field("customstats", customstats);
    v.field("inputStats", inputStats);
    v.field("shootTgl", shootTgl);
    v.field("cpack", cpack);
    v.field("usepack", usepack);
    v.field("cgun", cgun);
    v.field("explVisual", explVisual);
    v.field("refreshed", refreshed);
    v.field("customCheckmark", customCheckmark);
    v.field("tabs", tabs);
}

void Weaponer::awake() {
    W = this;
    // Field data may have set a shorter list, and later code indexes 0 to 2 without checking.
    if (customstats.size() < 4) customstats.resize(4);
    TimeHold::add(*this, [this] { return inuse; });
}

void Weaponer::onDestroy() {
    // A newer menu may already have taken `W`, and its reference must survive this one's end.
    if (W.get() == this) W.reset();
}

void Weaponer::start() {
    GoPlay();
    PrefStore& prefs = PrefStore::current();
    customstats[0] = prefs.getFloat(prefkey::kCusPower, 100);
    customstats[1] = prefs.getFloat(prefkey::kCusRadius, 1.5f);
    customstats[2] = prefs.getFloat(prefkey::kCusDuration, 0.2f);
    explVisual = prefs.getInt(prefkey::kExplosionVisual, 0);
    for (int i = 0; i < 3; ++i)
        writeField(i);
    // Set without notifying, because this only mirrors the stored flag and is not a change by the
    // player.
    if (Toggle* t = shootTgl.get()) t->setIsOnWithoutNotify(hasPresenceFlag(prefkey::kFiring));
    SuggestRecalc(false);
}

float Weaponer::gams() const {
    if (readGams) return readGams();
    // Stopping time leaves the record's target alone, so its setting is the one to go back to.
    scenesettings* ss = scenesettings::SS.get();
    return ss ? ss->getSliderRate() : 0.0f;
}

void Weaponer::setGams(float s) {
    if (writeGams) writeGams(s);
}

void Weaponer::Changer() {
    if (scenesettings* ss = scenesettings::SS.get()) {
        // The speed has to be remembered before time is stopped, as `GoPlay` asks `gams` for it on
        // closing.
        setGams(ss->getSliderRate());
        ss->SetSpeed(0);
    }
    inuse = true;
    show(menubat, false);
    show(setter, true);
    if (!refreshed) startRoutine(refreshOnce());
}

Routine Weaponer::refreshOnce() {
    // The layout of a menu just shown settles by the end of the frame; the marker is placed after that.
    co_await endOfFrame();
    // Opening, closing and opening again within one frame starts this routine twice; the second
    // run ends here.
    if (refreshed) co_return;
    refreshed = true;
    SetPack(cpack);
    // `SetWeapon` arms from the shown pack, so running it while another pack is armed would change
    // the player's weapon.
    if (usepack == cpack) SetWeapon(cgun);
}

void Weaponer::GoPlay() {
    // Closed first, so the speed applies unless another menu or the HUD's pause still holds time.
    inuse = false;
    show(menubat, true);
    show(setter, false);
    if (scenesettings* ss = scenesettings::SS.get()) ss->SetSpeed(gams());
    // The launcher is left alone here: `EquipWeapon` has already given it the custom charge, and
    // only the place button depends on the switch.
    if (usepack == kCustomPack) {
        show(placeUI, !(shootTgl && shootTgl->isOn()));
        return;
    }
    // By this point the menu is closed and time runs again, so a bad index costs only the arming:
    // the launcher keeps what it had.
    const GunPack::Guns* g = gun(usepack, cgun);
    if (!g) {
        log::warn("weapon menu: pack " + std::to_string(usepack) + " has no weapon " + std::to_string(cgun));
        return;
    }
    show(placeUI, g->useType == SLite::kPlace);
    if (SLite* sl = SLite::SL.get()) {
        sl->launchPrefab = g->wepPrefab;
        sl->useType = g->useType;
    }
}

// Returns null for an index outside either list; negatives are caught before the cast to `size_t`
// would make them huge. The pointer goes into `packs` and is valid only while those lists are not
// resized.
const GunPack::Guns* Weaponer::gun(int packIndex, int gunIndex) const {
    if (packIndex < 0 || packIndex >= int(packs.size())) return nullptr;
    const auto& guns = packs[size_t(packIndex)].guns;
    if (gunIndex < 0 || gunIndex >= int(guns.size())) return nullptr;
    return &guns[size_t(gunIndex)];
}

void Weaponer::showMarker(bool on) {
    if (RectTransform* m = curWeapon.get()) m->entity().setActive(on);
}

void Weaponer::showCheckmark(bool on) {
    show(customCheckmark, on);
}

void Weaponer::SetPack(int pck) {
    if (pck < 0 || pck >= int(packs.size())) {
        log::warn("weapon menu: there is no pack " + std::to_string(pck));
        return;
    }
    // The old panel is hidden while `cpack` still names it. The range test is needed because
    // `cpack` can come from field data.
    if (cpack >= 0 && cpack < int(packs.size())) show(packs[size_t(cpack)].pack, false);
    cpack = pck;
    markTab();
    const GunPack& p = packs[size_t(pck)];
    if (pck == kCustomPack) {
        showMarker(false);
        show(p.pack, true);
        return;
    }
    SLite* sl = SLite::SL.get();
    // The marker is shown only if the launcher holds this pack's weapon at index `cgun`. It is not
    // moved here; `SetWeapon` does that.
    bool armedHere =
        cgun >= 0 && cgun < int(p.guns.size()) && sl && sl->launchPrefab == p.guns[size_t(cgun)].wepPrefab;
    showMarker(armedHere);
    show(p.pack, true);
    fillStats(p);
}

void Weaponer::markTab() {
    // The shown pack's tab in the marker's gold, the others in their own blue.
    constexpr Color kShown{0.95f, 0.7f, 0.15f, 1}, kOther{0.15f, 0.55f, 0.95f, 1};
    for (size_t i = 0; i < tabs.size(); ++i)
        if (Image* img = tabs[i].get()) img->color = int(i) == cpack ? kShown : kOther;
}

void Weaponer::fillStats(const GunPack& p) {
    Entity* panel = p.pack.get();
    if (!panel) return;
    // Buttons and weapons pair up by index, so the shorter list sets the limit: 6 children and 4
    // guns fill 4 buttons.
    size_t n = std::min(panel->transform().childCount(), p.guns.size());
    for (size_t i = 0; i < n; ++i) {
        const Template* t = p.guns[i].wepPrefab.get();
        Entity* stats = panel->transform().child(i)->transform().child(kStatsPanel);
        if (!t || !stats) continue;
        bool third = stats->transform().childCount() > 2;
        Entity& proto = t->root();
        // The numbers come from the weapon's template. A charge that overrides its force shows
        // force, radius and duration; a ball rocket shows speed and its x scale. Other weapons
        // keep the text their rows already have.
        if (auto* c = proto.get<Charge>(); c && c->overrideForce) {
            setRow(*stats, 0, c->force);
            setRow(*stats, 1, c->radius);
            if (third) setRow(*stats, 2, c->duration);
        } else if (auto* r = proto.get<Lrocket>(); r && r->isBall()) {
            setRow(*stats, 0, r->speed);
            setRow(*stats, 1, proto.transform().localScale().x);
            if (third)
                if (Text* row2 = rowText(*stats, 2)) row2->entity().setActive(false);
        }
    }
}

void Weaponer::SetWeapon(int wp) {
    const GunPack::Guns* g = gun(cpack, wp);
    if (!g) {
        log::warn("weapon menu: pack " + std::to_string(cpack) + " has no weapon " + std::to_string(wp));
        return;
    }
    // The viewed pack becomes the armed one only after the index has been checked, so a failed
    // call leaves the selection as it was.
    usepack = cpack;
    cgun = wp;
    showMarker(true);
    Entity* panel = packs[size_t(cpack)].pack.get();
    Entity* button = panel ? panel->transform().child(size_t(wp)) : nullptr;
    RectTransform* at = button ? button->get<RectTransform>() : nullptr;
    // Moves the marker by the gap between the two centres on the canvas, as the two may have
    // different parents. With the marker's centre at (100, 50) and the button's at (160, 50), the
    // anchored position shifts by (60, 0).
    if (RectTransform* m = curWeapon.get(); m && at)
        m->anchoredPosition = m->anchoredPosition + (at->canvasRect().center() - m->canvasRect().center());
    if (SLite* sl = SLite::SL.get()) {
        sl->weapon = wp;
        sl->launchPrefab = g->wepPrefab;
        sl->useType = g->useType;
    }
    showCheckmark(false);
}

void Weaponer::PickWeapon(int wp) {
    // The custom pack has one charge, armed by its Equip button.
    if (usepack == kCustomPack || !gun(usepack, wp)) return;
    // `SetWeapon` works on the shown pack, so that has to be the armed one first.
    if (cpack != usepack) SetPack(usepack);
    SetWeapon(wp);
    // No `GoPlay` follows a pick made during play, so the place button is updated here.
    show(placeUI, packs[size_t(usepack)].guns[size_t(wp)].useType == SLite::kPlace);
}

} // namespace destruct
