// The HUD's widgets and their bindings to the HUD controller, the statistics, the map flow and the menu.
#include "game/hud_ui.h"

#include "maps/mapper.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/store/pref_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "settings/stored_settings.h"
#include "ui/hud_controller.h"
#include "ui/pause_menu.h"
#include "ui/pausepress.h"
#include "ui/stat_bar.h"
#include "ui/widget_builder.h"
#include "weapons/landing_marker.h"
#include "weapons/weaponer.h"

namespace destruct {

using namespace ui;

namespace {

// Anchors run from 0 to 1 with y upwards, so this is the top left corner. A widget's position
// gives its centre: the menu button at x 130 and 220 wide covers 20 to 240, and the pause switch
// at 385 and 270 wide covers 250 to 520.
constexpr Vec2 kTopLeft{0, 1};
// Centre height of the top row. The slider (95 lower) and the statistics (175 lower) are placed
// from it, so changing it moves every row together.
constexpr float kTop = -60;

/// The pause button: stops the map flow's pending work, then opens the menu.
Entity* buildMenuButton(Scene& scene, Entity* root) {
    Button* b = button(scene, "MenuButton", root, kTopLeft, {130, kTop}, {220, 90}, "Menu");
    b->onClick.addListener([] {
        if (Mapper* m = Mapper::M.get()) m->PausePress();
        // Looked up at the click, not while building, because the game scene builds the pause menu
        // after the HUD. A missing mapper does not keep the menu from opening.
        PauseMenu* pm = PauseMenu::PM.get();
        Pausepress* press = pm && pm->pausepresser ? pm->pausepresser->get<Pausepress>() : nullptr;
        if (press) press->Paus();
    });
    return &b->entity();
}

Toggle* switchWidget(Scene& scene, const char* name, Entity* root, Vec2 position, Vec2 size,
                     const char* text) {
    return switchBox(scene, name, root, kTopLeft, position, size, text, 30, SwitchCaption::BesideBox);
}

Slider* buildSpeedSlider(Scene& scene, Entity* root, HUDController& hud) {
    Entity* e = widget(scene, "SpeedSlider", root, kTopLeft, {270, kTop - 95}, {500, 70});
    image(e, kPanel, true);
    label(scene, area(scene, "Caption", e, {0.02f, 0}, {0.25f, 1}), "Speed", 28, TextAlignment::MiddleLeft);
    Entity* track = area(scene, "Track", e, {0.27f, 0.15f}, {0.97f, 0.85f});
    auto* s = track->add<Slider>();
    // If no such setting is found, the slider keeps its own default range.
    if (const StoredSetting* speed = findStoredSetting("GameSpeed")) {
        s->setMinValue(controlMin(*speed));
        s->setMaxValue(controlMax(*speed));
    }
    // Set after the range and without notifying, so that building the HUD does not itself change
    // the game speed.
    s->setValueWithoutNotify(MapFlowPauseMenu::kDefaultGameSpeed);
    Ref<HUDController> h(&hud);
    s->onValueChanged.addListener(hud, [h](float v) { h->SetGameSpeed(v); });
    // The whole panel is kept, not just the track that carries the slider, so hiding it takes the
    // caption along. Code that needs the slider has to search its children.
    hud.hudGS.reset(e);
    return s;
}

/// Shown only when the preference store could not be opened for writing: changes the player makes
/// would otherwise be lost at exit without a word.
void buildSettingsNotice(Scene& scene, Entity* root) {
    // Decided once, while building. The notice is not put in the HUD's hide list, so it is not
    // hidden with the other widgets.
    if (!PrefStore::current().degraded()) return;
    Entity* e = widget(scene, "SettingsNotice", root, {0.5f, 0}, {0, 40}, {1100, 50});
    image(e, kPanel, false);
    label(scene, e, "Settings cannot be saved: changes last until the game closes", 26,
          TextAlignment::MiddleCenter);
}

/// The crosshair: two thin bars that never take touches.
Entity* buildCrosshair(Scene& scene, Entity* root) {
    Entity* cross = widget(scene, "Crosshair", root, {0.5f, 0.5f}, {}, {44, 44});
    image(widget(scene, "Across", cross, {0.5f, 0.5f}, {}, {44, 4}), kCrosshair, false);
    image(widget(scene, "Down", cross, {0.5f, 0.5f}, {}, {4, 44}), kCrosshair, false);
    return cross;
}

/// A caption and a value text in one cell of the statistics row; the cell is the value's parent, which the
/// statistics show and hide.
Text* statCell(Scene& scene, Entity* stats, const char* name, const char* caption, float x) {
    // `x` is the cell's left edge, while a widget is placed by its centre, hence half the width of
    // 160 is added: x 10 covers 10 to 170 and x 180 covers 180 to 340, both inside the 360 wide
    // panel.
    Entity* cell = widget(scene, name, stats, {0, 0.5f}, {x + 80, 0}, {160, 50});
    label(scene, area(scene, "Caption", cell, {0, 0}, {0.55f, 1}), caption, 26, TextAlignment::MiddleLeft);
    return text(area(scene, "Value", cell, {0.55f, 0}, {1, 1}), "0", 26, TextAlignment::MiddleLeft);
}

StatBar* buildStats(Scene& scene, Entity* root) {
    Entity* stats = widget(scene, "Stats", root, kTopLeft, {190, kTop - 175}, {360, 56});
    image(stats, kPanel, false);
    auto* bar = stats->add<StatBar>();
    bar->fpsT.reset(statCell(scene, stats, "Fps", "FPS", 10));
    bar->objsT.reset(statCell(scene, stats, "Bodies", "Bodies", 180));
    return bar;
}

/// The landing mark: a small ring-like square on a full-window layer that the HUD switch hides with the rest;
/// the marker itself places and shows the dot.
Entity* buildLandingMarker(Scene& scene, Entity* root, Entity* playerRig) {
    // Two switches, two entities: the hide list holds this layer and the marker holds the dot, so
    // showing the HUD again cannot bring up a dot that the marker has turned off.
    Entity* layer = area(scene, "LandingLayer", root, {0, 0}, {1, 1});
    Entity* dot = widget(scene, "LandingMarker", layer, {0.5f, 0.5f}, {}, {18, 18});
    image(dot, kLanding, false);
    image(widget(scene, "Hole", dot, {0.5f, 0.5f}, {}, {8, 8}), kLandingHole, false);
    dot->setActive(false);
    auto* marker = playerRig->add<LandingMarker>();
    marker->dot.reset(dot);
    // The camera must already hang under the rig; `buildRig` puts it there before the HUD is
    // built.
    marker->cam.reset(playerRig->getInChildren<Camera>(true));
    return layer;
}

template <class T> T* firstInScene(Scene& scene) {
    return scene.findFirst<T>(true);
}

// Null when the page has no such entity or the entity has no toggle; callers store that result as
// it is.
Toggle* menuSwitch(Entity* page, const char* name) {
    Entity* e = findNamed(page, name);
    return e ? e->get<Toggle>() : nullptr;
}

} // namespace

Entity* buildHud(Scene& scene, Entity* canvas, Entity* playerRig) {
    scene.beginBuild();
    Entity* root = area(scene, "Hud", canvas, {0, 0}, {1, 1});
    auto* hud = playerRig->add<HUDController>();
    Entity* menuButton = buildMenuButton(scene, root);
    Toggle* pause = switchWidget(scene, "PauseSwitch", root, {385, kTop}, {270, 80}, "Pause");
    pause->setIsOnWithoutNotify(false);
    Ref<HUDController> h(hud);
    pause->onValueChanged.addListener(*hud, [h](bool on) { h->PauseTime(on); });
    Toggle* showAll = switchWidget(scene, "ShowHud", root, {615, kTop}, {170, 80}, "HUD");
    showAll->onValueChanged.addListener(*hud, [h](bool on) { h->HUDstat(on); });
    buildSpeedSlider(scene, root, *hud);
    StatBar* stats = buildStats(scene, root);
    hud->crosshair.reset(buildCrosshair(scene, root));
    Entity* landing = buildLandingMarker(scene, root, playerRig);
    buildSettingsNotice(scene, root);
    // At the top centre under the vote bar and the workshop's status line.
    Button* restart = button(scene, "RestartButton", root, {0.5f, 1}, {0, kTop - 270}, {220, 80}, "Restart");
    restart->onClick.addListener([] {
        if (Mapper* m = Mapper::M.get()) m->RestartCurrentMap();
    });
    hud->restartBut.reset(&restart->entity());
    hud->hudhide = {Ref<Entity>(&pause->entity()),
                    hud->hudGS,
                    Ref<Entity>(&stats->entity()),
                    hud->crosshair,
                    hud->restartBut,
                    Ref<Entity>(landing)};
    if (Mapper* m = playerRig->get<Mapper>()) hud->barhide.push_back(m->menubat);
    if (Weaponer* w = playerRig->get<Weaponer>()) hud->barhide.push_back(w->menubat);
    // The two buttons that bring everything back stay, faded.
    hud->hudimg = {Ref<Image>(menuButton->get<Image>()), Ref<Image>(showAll->entity().get<Image>())};
    linkHudAndMenu(scene);
    scene.endBuild();
    return root;
}

// It only looks things up and stores references, so calling it again is harmless and build order
// does not matter.
void linkHudAndMenu(Scene& scene) {
    HUDController* hud = firstInScene<HUDController>(scene);
    PauseMenu* menu = firstInScene<PauseMenu>(scene);
    if (!hud || !menu) return;
    Entity* page = menu->game.get();
    hud->gamspeedTgl.reset(menuSwitch(page, "HudSpeedSwitch"));
    hud->crosshairTgl.reset(menuSwitch(page, "CrosshairSwitch"));
    hud->restartButTgl.reset(menuSwitch(page, "RestartSwitch"));
    // If no slider is found, the menu keeps the reference it had.
    if (Slider* s = hud->hudGS ? hud->hudGS->getInChildren<Slider>(true) : nullptr) menu->hudGS.reset(s);
    if (StatBar* bar = firstInScene<StatBar>(scene)) {
        bar->fpsTgl.reset(menuSwitch(page, "FpsSwitch"));
        bar->objsTgl.reset(menuSwitch(page, "BodiesSwitch"));
    }
}

} // namespace destruct
