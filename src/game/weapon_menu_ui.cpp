// The weapon bar and the weapon menu: widgets made in code, filled from the catalogue, bound to their
// handlers.
#include "game/weapon_menu_ui.h"

#include "explosions/charge.h"
#include "explosions/explosion.h"
#include "explosions/tornado.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/scene/field_value.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "settings/stored_settings.h"
#include "ui/slider_readout.h"
#include "ui/widget_builder.h"
#include "weapons/decimal_text.h"
#include "weapons/lrocket.h"
#include "weapons/slite.h"
#include "weapons/weaponer.h"

#include <algorithm>
#include <array>
#include <string>

namespace destruct {
namespace {

// Builds the weapon bar shown during play and the full-window weapon menu, and wires both to the
// Weaponer on the player's rig and to the SLite launcher below it. attachLauncher puts the
// launcher under the camera; buildWeaponMenu then looks for it under the rig, so it has to be
// there first. The Weaponer is filled from the catalogue template before widgets are made, because
// tabs, panels and weapon cards are laid out from its packs. Widgets are stored back into the
// Weaponer and the launcher, while clicks and edits reach them through Ref captures.
constexpr Vec2 kGunSize{340, 300};
// Distance between neighbouring cards' positions; with cards 340 wide it leaves a gap of 40.
constexpr float kGunStep = 380;
// The launcher's offset in the camera's local space, so it keeps its place in view as the camera
// turns.
constexpr Vec3 kMuzzle{0.35f, -0.3f, 0.6f};
// Indexed by a gun's useType, so the order must follow those values: 0 reads "Launch", 3 reads
// "Air drop".
const std::array<const char*, 4> kModeNames{"Launch", "Place, then fire", "On the ground", "Air drop"};

// Widget construction shared with the menus.
using ui::area;
using ui::image;
using ui::kBackdrop;
using ui::kCard;
using ui::kField;
using ui::kFire;
using ui::kHighlight;
using ui::kWhite;
using ui::text;
using ui::widget;

Button* button(Scene& scene, const std::string& name, Entity* parent, Vec2 anchor, Vec2 position, Vec2 size,
               const std::string& caption, Color color = ui::kButton) {
    return ui::button(scene, name, parent, anchor, position, size, caption, color, 36);
}

// Both switches made here start off, and the state is set without notifying, so building one runs
// no handler.
Toggle* toggle(Scene& scene, const std::string& name, Entity* parent, Vec2 anchor, Vec2 position,
               const std::string& caption, Color color) {
    Toggle* t = ui::switchBox(scene, name, parent, anchor, position, {300, 60}, caption, 28,
                              ui::SwitchCaption::Centred, color);
    t->setIsOnWithoutNotify(false);
    return t;
}

/// What a weapon button's stats rows are called, and the designer's values for weapons the menu
/// does not fill itself (hazards): empty values are filled when the pack is shown.
struct StatsLook {
    std::array<std::string, 3> names{"Power", "Radius", "Time"};
    std::array<std::string, 3> values{"-", "-", "-"};
};

// Picks names and values by the first matching component on the weapon's template, so the order of
// the tests matters. A Charge counts only with overrideForce set; otherwise the later tests still
// run. Without a template, or with no match, the three dashes stay.
StatsLook statsLook(const Template* t) {
    StatsLook look;
    if (!t) return look;
    Entity& proto = t->root();
    if (auto* c = proto.get<Charge>(); c && c->overrideForce) {
        look.values = {"", "", ""};
    } else if (auto* r = proto.get<Lrocket>(); r && r->isBall()) {
        // A ball has only two figures, so the third row's name is left empty.
        look.names = {"Speed", "Size", ""};
        look.values = {"", "", ""};
    } else if (auto* tornado = proto.get<Tornado>()) {
        look.values = {plainDecimal(tornado->Power), plainDecimal(tornado->radius),
                       plainDecimal(tornado->duration)};
    } else if (auto* quake = proto.getInChildren<Explosion>()) {
        look.values = {plainDecimal(quake->Hit), plainDecimal(quake->distance),
                       plainDecimal(quake->duration)};
    }
    return look;
}

/// Child 2 of a weapon button: rows whose first child is the value text (its own child names it).
void buildStats(Scene& scene, Entity* gunButton, const StatsLook& look) {
    Entity* stats = area(scene, "Stats", gunButton, {0.02f, 0.05f}, {0.66f, 0.6f});
    for (int r = 0; r < 3; ++r) {
        // Rows fill the area from the top in equal thirds: row 1 spans from 1 - 2/3 = 0.33 up to 1
        // - 1/3 = 0.67.
        float top = 1 - r / 3.0f, bottom = 1 - (r + 1) / 3.0f;
        Entity* row = area(scene, "Row" + std::to_string(r), stats, {0, bottom}, {1, top});
        Entity* value = area(scene, "Value", row, {0.55f, 0}, {1, 1});
        text(value, look.values[size_t(r)], 28, TextAlignment::MiddleLeft);
        // The name is a child of the value but lies to its left, hence the negative anchors. The
        // value covers 0.55 to 1 of the row, a width of 0.45, so the name runs from 0.55 - 1.2 *
        // 0.45 = 0.01 to 0.55 - 0.1 * 0.45 = 0.505.
        text(area(scene, "Name", value, {-1.2f, 0}, {-0.1f, 1}), look.names[size_t(r)], 26,
             TextAlignment::MiddleRight);
    }
}

// Makes one card for each gun of the pack, in a single row, and returns the panel hidden. A card's
// place in the row equals the gun's index, which is also what its click reports.
Entity* buildGunPanel(Scene& scene, Entity* packs, Weaponer& w, int index) {
    GunPack& pack = w.packs[size_t(index)];
    Entity* panel = area(scene, "Pack" + std::to_string(index), packs, {0, 0}, {1, 1});
    Ref<Weaponer> menu(&w);
    for (size_t g = 0; g < pack.guns.size(); ++g) {
        const GunPack::Guns& gun = pack.guns[g];
        // Offsets from the panel's top left corner: card 0 is at x = 170 + 60 = 230, card 1 at
        // 610, both at y = -190.
        Vec2 at{kGunSize.x / 2 + 60 + kGunStep * float(g), -kGunSize.y / 2 - 40};
        Entity* e = widget(scene, "Gun" + std::to_string(g), panel, {0, 1}, at, kGunSize);
        image(e, kCard);
        text(area(scene, "Name", e, {0, 0.8f}, {1, 1}), gun.name, 34)->fontStyle = FontStyle::Bold;
        // useType comes from the catalogue data, so it is checked before it indexes the names; a
        // value outside 0 to 3 shows an empty mode line.
        bool knownMode = gun.useType >= 0 && gun.useType < int(kModeNames.size());
        text(area(scene, "Mode", e, {0, 0.62f}, {1, 0.8f}), knownMode ? kModeNames[size_t(gun.useType)] : "",
             24);
        // Comes after Name and Mode so that the stats are child 2 of the card; a new child added
        // before this line would shift that index.
        buildStats(scene, e, statsLook(gun.wepPrefab.get()));
        // The projectile's picture, square as it was rendered, keeps to the right of the stats rows.
        Entity* picture = widget(scene, "Picture", e, {0.815f, 0.32f}, {}, {104, 104});
        image(picture, kWhite, false)->sprite = gun.sprite;
        int wp = int(g);
        // Only the index within the pack is passed; the pack itself is not, so SetWeapon depends
        // on the Weaponer's own idea of the current pack.
        e->add<Button>()->onClick.addListener(w, [menu, wp] { menu->SetWeapon(wp); });
    }
    panel->setActive(false);
    return panel;
}

InputField* customField(Scene& scene, Entity* panel, const char* name, const char* caption, int row) {
    // Rows are 110 apart and fields 80 high: y is -120, -230 and -340 for rows 0 to 2.
    Entity* e = widget(scene, name, panel, {0, 1}, {520, -120 - 110.0f * float(row)}, {300, 80});
    image(e, kField);
    auto* f = e->add<InputField>();
    f->characterLimit = 12;
    text(area(scene, "Caption", e, {-1.3f, 0}, {-0.1f, 1}), caption, 30, TextAlignment::MiddleRight);
    return f;
}

// Builds the panel for the player's own weapon: three input fields, a card of matching values, the
// launch switch and the equip button. The names, the handlers and the Weaponer's two lists share
// one order (power, radius, duration), so a change to one must be made in all.
Entity* buildCustomPanel(Scene& scene, Entity* packs, Weaponer& w) {
    Entity* panel = area(scene, "Pack" + std::to_string(Weaponer::kCustomPack), packs, {0, 0}, {1, 1});
    Ref<Weaponer> menu(&w);
    const std::array<const char*, 3> names{"Power", "Radius", "Duration"};
    const std::array<void (Weaponer::*)(std::string), 3> handlers{&Weaponer::SetCPower, &Weaponer::SetCRadius,
                                                                  &Weaponer::SetCDuration};
    Entity* suggest = widget(scene, "Suggest", panel, {0, 1}, {1150, -230}, {520, 330});
    image(suggest, kCard);
    text(area(scene, "Caption", suggest, {0, 0.8f}, {1, 1}), "Matching values", 30);
    // Both lists are emptied first because the loop appends to them, and entry i must belong to
    // field i.
    w.inputStats.clear();
    w.suggestStatsT.clear();
    for (int i = 0; i < 3; ++i) {
        InputField* f = customField(scene, panel, names[size_t(i)], names[size_t(i)], i);
        auto handler = handlers[size_t(i)];
        // The handler is a member function pointer copied into the lambda, since the local array
        // is gone by the time an edit ends.
        f->onEndEdit.addListener(w, [menu, handler](const std::string& s) { (menu.get()->*handler)(s); });
        w.inputStats.emplace_back(f);
        // Rows sit under the caption, which holds the top fifth: 0.55 to 0.8, then 0.3 to 0.55,
        // then 0.05 to 0.3.
        Entity* row = area(scene, names[size_t(i)], suggest, {0, 0.55f - 0.25f * float(i)},
                           {1, 0.8f - 0.25f * float(i)});
        text(area(scene, "Name", row, {0, 0}, {0.5f, 1}), names[size_t(i)], 28, TextAlignment::MiddleRight);
        w.suggestStatsT.emplace_back(
            text(area(scene, "Value", row, {0.55f, 0}, {1, 1}), "", 28, TextAlignment::MiddleLeft));
    }
    Toggle* launch = toggle(scene, "Launch", panel, {0, 1}, {520, -470}, "Launch it (off: place it)", kCard);
    launch->onValueChanged.addListener(w, [menu](bool on) { menu->FireMod(on); });
    w.shootTgl.reset(launch);
    Button* equip = button(scene, "Equip", panel, {0, 1}, {870, -470}, {260, 80}, "Equip");
    equip->onClick.addListener(w, [menu] { menu->EquipWeapon(); });
    Entity* tick = widget(scene, "Tick", panel, {0, 1}, {1050, -470}, {80, 80});
    text(tick, "OK", 40)->color = ui::kDone;
    tick->setActive(false);
    w.customCheckmark.reset(tick);
    panel->setActive(false);
    return panel;
}

void buildTabs(Scene& scene, Entity* menu, Weaponer& w) {
    Entity* tabs = area(scene, "Tabs", menu, {0, 0.86f}, {1, 1});
    Ref<Weaponer> m(&w);
    w.tabs.clear();
    // Each tab takes an equal share of the width, so six fit a 4:3 window.
    float share = 1.0f / float(std::max<size_t>(w.packs.size(), 1));
    for (size_t i = 0; i < w.packs.size(); ++i) {
        // Centre of the tab's share: with six packs the share is 0.167, so the centres run 0.083,
        // 0.25 and on to 0.917.
        Vec2 anchor{share * (float(i) + 0.5f), 0.5f};
        int pck = int(i);
        Button* tab =
            button(scene, "Pack" + std::to_string(i), tabs, anchor, {}, {250, 90}, w.packs[i].packName);
        tab->onClick.addListener(w, [m, pck] { m->SetPack(pck); });
        // Appended in pack order, so tabs[i] is the image of pack i's button.
        w.tabs.emplace_back(tab->entity().get<Image>());
    }
}

/// Copies the catalogue's designer data into the menu; its problems go to the log.
void loadCatalogue(Weaponer& w) {
    const Template* t = TemplateLibrary::global().find(kWeaponCatalogue);
    Weaponer* data = t ? t->root().get<Weaponer>() : nullptr;
    // Without the catalogue the Weaponer keeps the packs it already has, and the menu is still
    // built from those.
    if (!data) {
        log::error(std::string("weapon menu: no template ") + kWeaponCatalogue + " with a Weaponer");
        return;
    }
    // Writes over the fields of w, so it has to run before widgets are stored there. The check
    // that follows only reports; a catalogue with problems is still used.
    writeFields(w, readFields(*data), nullptr);
    for (auto& problem : data->checkCatalogue(std::string(kWeaponCatalogue) + ".json"))
        log::error(problem);
}

/// The bar keeps to the right half above the look stick's corner, which the touch controls hold.
Entity* buildBar(Scene& scene, Entity* canvas, Weaponer& w, SLite* launcher) {
    Entity* bar = area(scene, "WeaponBar", canvas, {0, 0}, {1, 1});
    Ref<Weaponer> menu(&w);
    button(scene, "Weapons", bar, {1, 1}, {-150, -60}, {260, 90}, "Weapons")->onClick.addListener(w, [menu] {
        menu->Changer();
    });
    Button* fire = button(scene, "Fire", bar, {1, 0.5f}, {-150, 60}, {220, 220}, "Fire", kFire);
    Button* place = button(scene, "Place", bar, {1, 0.5f}, {-150, 250}, {200, 110}, "Place");
    w.placeUI.reset(&place->entity());
    Entity* counter = widget(scene, "Bombs", bar, {1, 0.5f}, {-150, -85}, {280, 60});
    ui::label(scene, area(scene, "Caption", counter, {0, 0}, {0.5f, 1}), "Rockets", 28,
              TextAlignment::MiddleLeft);
    Text* bombs = ui::label(scene, area(scene, "Count", counter, {0.5f, 0}, {1, 1}), "0/1000", 30,
                            TextAlignment::MiddleRight);
    Toggle* autoFire = toggle(scene, "AutoFire", bar, {1, 0.5f}, {-430, 100}, "Auto-fire", ui::kPanel);
    Entity* rate = widget(scene, "AutoRate", bar, {1, 0.5f}, {-430, 30}, {300, 44});
    image(rate, ui::kPanel);
    auto* slider = rate->add<Slider>();
    // The stored setting is named for a period, but the slider works in shots a second. Without
    // the setting the slider keeps its own default range.
    if (const StoredSetting* period = findStoredSetting("AutoFirePeriod")) {
        slider->setMaxValue(controlMax(*period));
        slider->setMinValue(controlMin(*period));
    }
    // The rate the slider holds, in shots a second, beside it.
    Entity* rateText = widget(scene, "AutoRateValue", bar, {1, 0.5f}, {-630, 30}, {100, 44});
    image(rateText, ui::kPanel);
    auto* readout = text(rateText, "", 26)->entity().add<SliderReadout>();
    readout->slider.reset(slider);
    readout->meaningOnly = true;
    readout->meaning = [](float perSecond) { return SliderReadout::format(perSecond, 1) + "/s"; };
    // With no launcher the bar still appears and placeUI is set, but fire, place, auto-fire and
    // the rate slider have no launcher handlers and the counter keeps its "0/1000" text.
    if (!launcher) return bar;
    Ref<SLite> sl(launcher);
    fire->onClick.addListener(*launcher, [sl] { sl->Shoot(); });
    place->onClick.addListener(*launcher, [sl] { sl->Place(); });
    autoFire->onValueChanged.addListener(*launcher, [sl](bool on) { sl->ToggleAutoShoot(on); });
    slider->onValueChanged.addListener(*launcher, [sl](float tm) { sl->SetAutoSpeed(tm); });
    launcher->bombsT.reset(bombs);
    launcher->autotgl.reset(autoFire);
    launcher->autotmSlid.reset(slider);
    // A launcher that already ran its activation step shows its period on the new slider here.
    if (launcher->awakened()) slider->setValueWithoutNotify(1 / launcher->autotime);
    launcher->refreshCounter();
    return bar;
}

} // namespace

// Returns null, after logging, when the template is missing or camera is null. For buildWeaponMenu
// to find the launcher, the camera must be under the rig it is given.
Entity* attachLauncher(Scene& scene, Entity* camera) {
    const Template* t = TemplateLibrary::global().find(kLauncherTemplate);
    if (!t || !camera) {
        log::error(std::string("weapons: cannot attach the launcher ") + kLauncherTemplate);
        return nullptr;
    }
    scene.beginBuild();
    Entity* launcher = scene.instantiate(*t, {}, Quat::identity(), camera);
    launcher->transform().setLocalPosition(kMuzzle);
    launcher->transform().setLocalRotation(Quat::identity());
    if (auto* sl = launcher->get<SLite>()) sl->cam.reset(camera->get<Camera>());
    scene.endBuild();
    return launcher;
}

// Returns the menu hidden; the bar is a separate widget under the same canvas and is reached
// through menubat. A rig without a launcher gives a warning and an unbound bar, not a failure.
Entity* buildWeaponMenu(Scene& scene, Entity* canvas, Entity* playerRig) {
    scene.beginBuild();
    auto* w = playerRig->add<Weaponer>();
    loadCatalogue(*w);
    SLite* launcher = playerRig->getInChildren<SLite>(true);
    if (!launcher) log::warn("weapon menu: no launcher under " + playerRig->name());
    // buildHud copies menubat into its own hide list when it runs, so the HUD has to be built
    // after this for its switch to cover the weapon bar.
    w->menubat.reset(buildBar(scene, canvas, *w, launcher));

    Entity* menu = area(scene, "WeaponMenu", canvas, {0, 0}, {1, 1});
    image(menu, kBackdrop);
    w->setter.reset(menu);
    buildTabs(scene, menu, *w);
    Entity* packs = area(scene, "Packs", menu, {0, 0.15f}, {1, 0.86f});
    for (size_t i = 0; i < w->packs.size(); ++i) {
        // The custom pack is recognised by its index alone, so its panel exists only if the
        // catalogue has an entry at kCustomPack.
        Entity* panel = int(i) == Weaponer::kCustomPack ? buildCustomPanel(scene, packs, *w)
                                                        : buildGunPanel(scene, packs, *w, int(i));
        w->packs[i].pack.reset(panel);
    }
    // Made after the packs and 20 larger than a card each way, 360 by 320, so it shows 10 beyond
    // every edge when centred. Its image is made not to take touches, so it does not block the
    // card it marks.
    Entity* marker = widget(scene, "Marker", menu, {0, 0}, {}, kGunSize + Vec2{20, 20});
    image(marker, kHighlight, false);
    marker->setActive(false);
    w->curWeapon.reset(marker->get<RectTransform>());
    Ref<Weaponer> m(w);
    button(scene, "Play", menu, {0.5f, 0}, {0, 80}, {360, 110}, "Play")->onClick.addListener(*w, [m] {
        m->GoPlay();
    });
    menu->setActive(false);
    scene.endBuild();
    return menu;
}

} // namespace destruct
