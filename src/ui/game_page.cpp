// The game-settings page: three columns of switches, choices and sliders, each bound to its handler.
#include "controls/touch_layout.h"
#include "platform/core/log.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "settings/stored_settings.h"
#include "ui/fps_shower.h"
#include "ui/hud_controller.h"
#include "ui/language_selector.h"
#include "ui/menu_pages.h"
#include "ui/slider_readout.h"
#include "ui/stat_bar.h"
#include "ui/translations.h"
#include "ui/widget_builder.h"

#include <functional>

namespace destruct::ui {

namespace {

// Three columns that share the page's width, so they keep beside the side buttons of a 4:3 window and
// take the room a wider one gives.
constexpr Vec2 kColumns[] = {{0.015f, 0.325f}, {0.345f, 0.655f}, {0.675f, 0.985f}};
// All three columns start at this same height, so their headings line up.
constexpr float kTop = -40;

// Adds the switch, binds it and hands back a reference for the menu's field. No starting value is
// given here: PauseMenu::Begin goes through the stored settings and shows each one on its control
// later.
Ref<Toggle> gameSwitch(Column& c, const char* name, const char* caption, PauseMenu& m,
                       void (PauseMenu::*handler)(bool)) {
    Toggle* t = c.toggle(name, caption);
    bind(t->onValueChanged, m, handler);
    return Ref<Toggle>(t);
}

// Counterpart of gameSwitch for sliders with an explicit range; settingSlider ends here too, so
// each slider of the page is bound in this one place.
Ref<Slider> valueSlider(Column& c, const char* name, const char* caption, float min, float max, bool whole,
                        PauseMenu& m, void (PauseMenu::*handler)(float)) {
    Slider* s = c.slider(name, caption, min, max, whole, 2);
    bind(s->onValueChanged, m, handler);
    return Ref<Slider>(s);
}

/// A slider of a stored setting: its range is the setting's own.
Ref<Slider> settingSlider(Column& c, const char* setting, const char* caption, bool whole, PauseMenu& m,
                          void (PauseMenu::*handler)(float)) {
    const StoredSetting* s = findStoredSetting(setting);
    // A misspelt name is only logged. The slider is still built and bound, with the range 0 to 1,
    // so the rest of the page keeps its layout and the menu's reference is still set.
    if (!s) log::error(std::string("settings page: no stored setting ") + setting);
    // The setting's key doubles as the widget's name, so renaming a setting renames its slider as
    // well.
    return valueSlider(c, setting, caption, s ? controlMin(*s) : 0, s ? controlMax(*s) : 1, whole, m,
                       handler);
}

void buildSwitchColumn(Column& c, PauseMenu& m) {
    c.heading("Destruction");
    m.EVisTgl = gameSwitch(c, "VisualExplosions", "Visual explosions", m, &PauseMenu::ToggleVisExplosion);
    m.CDmgTgl = gameSwitch(c, "CollisionDamage", "Collision damage", m, &PauseMenu::ToggleCollisionDamage);
    m.ExLightTgl = gameSwitch(c, "ExplosionLight", "Explosion light", m, &PauseMenu::LightExpl);
    m.addDebTgl = gameSwitch(c, "AdditionalDebris", "Additional debris", m, &PauseMenu::AdditDeb);
    m.smokeTgl = gameSwitch(c, "Smoke", "Smoke", m, &PauseMenu::SmokeToggle);
    m.velcroTgl = gameSwitch(c, "Sticking", "Placed charges stick", m, &PauseMenu::VelcroToggle);
    m.instantSpeedTgl =
        gameSwitch(c, "InstantSpeed", "Instant speed change", m, &PauseMenu::InstantSpeedChange);
    // The returned reference is dropped, as the menu has no field for this switch; the binding
    // made in gameSwitch does not depend on it.
    gameSwitch(c, "ImpactSlowMotion", "Slow motion on impact", m, &PauseMenu::ImpactSlowMotion);
    m.InterpolationTgl = gameSwitch(c, "Interpolation", "Smooth motion", m, &PauseMenu::InterpolationToggle);
    auto [all, half] = c.buttons("ClearDebris", "Clear debris", "All", "Half");
    Ref<PauseMenu> pm(&m);
    // Both buttons share one handler and differ only in the flag. The reference is captured by
    // value because the click comes long after this function has returned.
    all->onClick.addListener(m, [pm] { pm->ClearDebr(true); });
    half->onClick.addListener(m, [pm] { pm->ClearDebr(false); });
}

/// A switch of the HUD or the statistics; they are reached when pressed, so the HUD may be built later.
template <class F> Toggle* hudSwitch(Column& c, const char* name, const char* caption, F apply) {
    Toggle* t = c.toggle(name, caption);
    // The column is a local of buildGamePage and is gone when the switch is pressed, so the
    // listener keeps the scene's address and not the column.
    Scene* scene = &c.scene;
    // The listener is tied to the switch itself, not to the pause menu, which takes no part in
    // these items.
    t->onValueChanged.addListener(*t, [scene, apply](bool on) { apply(*scene, on); });
    return t;
}

void buildInterfaceColumn(Column& c, PauseMenu& m) {
    c.heading("Screen and controls");
    // The HUD is looked up at each press; while there is none, the press changes nothing.
    hudSwitch(c, "HudSpeedSwitch", "Speed slider on screen", [](Scene&, bool on) {
        if (HUDController* hud = HUDController::HUD.get()) hud->HUDSpeed(on);
    });
    hudSwitch(c, "CrosshairSwitch", "Crosshair", [](Scene&, bool on) {
        if (HUDController* hud = HUDController::HUD.get()) hud->Crosshair(on);
    });
    hudSwitch(c, "RestartSwitch", "Restart button", [](Scene&, bool on) {
        if (HUDController* hud = HUDController::HUD.get()) hud->RestrartButton(on);
    });
    // Each bar and each frame-rate display found gets the same state, so the two kinds cannot
    // disagree after a press.
    hudSwitch(c, "FpsSwitch", "Frame rate", [](Scene& s, bool on) {
        for (StatBar* bar : s.findAll<StatBar>(true))
            bar->ResetFPS(on);
        for (FPSshower* shower : s.findAll<FPSshower>(true))
            shower->ResetMe(on);
    });
    hudSwitch(c, "BodiesSwitch", "Body count", [](Scene& s, bool on) {
        for (StatBar* bar : s.findAll<StatBar>(true))
            bar->ResetRB(on);
    });
    hudSwitch(c, "TouchControls", "Touch controls", [](Scene&, bool on) {
        if (TouchLayout* layout = TouchLayout::TL.get()) layout->SetTouchControls(on);
    });
    OptionSelector* stick = c.selector("StickMode", "Move stick", {"Fixed", "Floating", "Dynamic"});
    bind(stick->onValueChanged, m, &PauseMenu::SetJostType);
    m.jostTypeSel.reset(stick);
    OptionSelector* pack = c.selector("ExplosionEffects", "Explosion look", {"Flames", "Plasma"});
    bind(pack->onValueChanged, m, &PauseMenu::SetExplosionPack);
    m.explPackSel.reset(pack);
    // The names must stay in language index order, because LanguageManager::ChangeLanguage takes a
    // position from 0 to 7: German, for instance, is 2.
    OptionSelector* language =
        c.selector("Language", "Language", {kLanguageOwnNames.begin(), kLanguageOwnNames.end()});
    // Added once the selector is on the entity, since LanguageSelector binds to it when it awakes.
    // That is why there is no bind call for the menu here.
    language->entity().add<LanguageSelector>();
    auto [earth, moon] = c.buttons("GravityPreset", "Gravity", "Earth", "Moon");
    Ref<PauseMenu> pm(&m);
    earth->onClick.addListener(m, [pm] { pm->DefaultGravity(true); });
    moon->onClick.addListener(m, [pm] { pm->DefaultGravity(false); });
}

/// Shows what a slider's value means beside it.
void explain(Slider* s, std::function<std::string(float)> meaning, bool alone = false) {
    Entity* value = nullptr;
    // Climbs from the slider towards the root and stops at the first entity that yields a "Value",
    // so the slider's own readout is met before those of its neighbours. A null slider skips the
    // loop.
    for (Entity* e = s ? &s->entity() : nullptr; e && !value; e = e->transform().parent())
        value = findNamed(e, "Value");
    // Without a readout nothing is changed, and the slider keeps its plain number.
    if (auto* readout = value ? value->get<SliderReadout>() : nullptr) {
        readout->meaning = std::move(meaning);
        readout->meaningOnly = alone;
    }
}

void buildSliderColumn(Column& c, PauseMenu& m) {
    c.heading("Simulation");
    m.GSsld = settingSlider(c, "GameSpeed", "Game speed", false, m, &PauseMenu::GameSpeed);
    m.PQsld = settingSlider(c, "PhysicsQuality", "Physics quality", false, m, &PauseMenu::PhysQualSpeed);
    m.debsLvlSlid = settingSlider(c, "DebrisDetail", "Debris detail", true, m, &PauseMenu::DebriesAmount);
    m.debsLimSld = settingSlider(c, "DebrisLimit", "Debris limit", true, m, &PauseMenu::DebrisLimit);
    // The range is written out here and is in square roots: 0 to 5 stands for 0 to 25 m/s^2.
    // PauseMenu::Pause sets the slider the same way, so a downward pull of 9.81 puts it at about
    // 3.13, and an upward one at 0.
    m.GravitySld = valueSlider(c, "Gravity", "Gravity", 0, 5, false, m, &PauseMenu::HandGravity);
    // Both sliders hold square roots: beside the speed's, the rate it gives; the gravity's reads as the
    // strength itself, as the square root means nothing to a player.
    explain(m.GSsld.get(), [](float v) { return SliderReadout::rateText(v * v); });
    // Squaring undoes the root, so 3.13 reads as about 9.8; the last argument hides the root
    // itself.
    explain(
        m.GravitySld.get(), [](float v) { return SliderReadout::format(v * v, 1) + " m/s^2"; }, true);
    m.ScatSld = settingSlider(c, "Scatter", "Scatter", false, m, &PauseMenu::Scatter);
    m.SensSld = settingSlider(c, "Sensitivity", "Look sensitivity", false, m, &PauseMenu::Sensetivity);
    m.FOVsld = settingSlider(c, "FieldOfView", "Field of view", true, m, &PauseMenu::FOV);
    // The menu holds these two by position, effects first and music second. A braced list is
    // evaluated left to right, so they are also built in that order.
    m.Sound = {settingSlider(c, "EffectsVolume", "Effects volume", false, m, &PauseMenu::FXvol),
               settingSlider(c, "MusicVolume", "Music volume", false, m, &PauseMenu::Musvol)};
}

} // namespace

// Each builder gets its own Column on the shared page and advances it by reference, so a long
// column does not push the others down.
Entity* buildGamePage(Scene& scene, Entity* content, PauseMenu& menu) {
    Entity* page = area(scene, "Game", content, {0, 0}, {1, 1});
    // Each column spans 0.31 of the page's width, with gaps of 0.02 and outer margins of 0.015:
    // 0.93 + 0.04 + 0.03 = 1.
    Column switches{scene, page, 0, kTop, 0, kColumns[0]};
    buildSwitchColumn(switches, menu);
    Column interface { scene, page, 0, kTop, 0, kColumns[1] };
    buildInterfaceColumn(interface, menu);
    Column sliders{scene, page, 0, kTop, 0, kColumns[2]};
    buildSliderColumn(sliders, menu);
    return page;
}

} // namespace destruct::ui
