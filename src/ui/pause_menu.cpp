// PauseMenu: its fields, the start-up pass, opening and closing, the pages and the menu's buttons.
#include "ui/pause_menu.h"

#include "controls/first_person_controller.h"
#include "controls/look_rotator.h"
#include "controls/mouse_look_rotator.h"
#include "controls/move_joystick.h"
#include "controls/widget_helpers.h"
#include "maps/mapper.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/input/open_url.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/director.h"
#include "platform/scene/scene.h"
#include "platform/store/pref_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "settings/pref_keys.h"
#include "settings/scenesettings.h"
#include "settings/stored_settings.h"
#include "settings/time_hold.h"
#include "ui/hud_controller.h"
#include "ui/pause_menu_editor.h"
#include "ui/pausepress.h"
#include "weapons/slite.h"
#include "weapons/weaponer.h"

#include <algorithm>
#include <cmath>

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(PauseMenu);

namespace {

constexpr int kMenuScene = 1;

void setSlider(const Ref<Slider>& s, float v) {
    if (Slider* slider = s.get()) slider->setValueWithoutNotify(v);
}

SLite* launcherOn(const Ref<Entity>& gun) {
    return gun ? gun->get<SLite>() : nullptr;
}

/// While blocks are placed the launcher is hidden, and closing the menu leaves it so.
bool launcherHidden() {
    PauseMenuEditor* editor = PauseMenuEditor::link.get();
    return editor && editor->placing();
}

/// The ready-made walker whose head the rig is: it sits on the rig's parent.
FirstPersonController* walkerOf(const Ref<Entity>& rig) {
    Entity* parent = rig ? rig->transform().parent() : nullptr;
    return parent ? parent->get<FirstPersonController>() : nullptr;
}

} // namespace

void PauseMenu::visitFields(FieldVisitor& v) {
    v.field("bld", bld);
    v.field("controls", controls);
    v.field("body", body);
    v.field("cams", cams);
    v.field("mapcam", mapcam);
    v.field("Ms", Ms);
    v.field("Player", Player);
    v.field("help", help);
    v.field("graph", graph);
    v.field("game", game);
    v.field("Prosettings", Prosettings);
    v.field("gun", gun);
    v.field("Sound", Sound);
    v.field("deskquite", deskquite);
    v.field("menuquite", menuquite);
    v.field("pausepresser", pausepresser);
    v.field("EVisTgl", EVisTgl);
    v.field("CDmgTgl", CDmgTgl);
    v.field("ExLightTgl", ExLightTgl);
    v.field("addDebTgl", addDebTgl);
    v.field("smokeTgl", smokeTgl);
    v.field("velcroTgl", velcroTgl);
    v.field("instantSpeedTgl", instantSpeedTgl);
    v.field("InterpolationTgl", InterpolationTgl);
    v.field("AOTgl", AOTgl);
    v.field("vignetteTgl", vignetteTgl);
    v.field("blurTgl", blurTgl);
    v.field("hightFPSTgl", hightFPSTgl);
    v.field("hudGS", hudGS);
    v.field("GSsld", GSsld);
    v.field("debsLvlSlid", debsLvlSlid);
    v.field("debsLimSld", debsLimSld);
    v.field("PQsld", PQsld);
    v.field("GravitySld", GravitySld);
    v.field("ScatSld", ScatSld);
    v.field("SensSld", SensSld);
    v.field("FOVsld", FOVsld);
    v.field("gams", gams);
    v.field("jostick", jostick);
    v.field("jostickVarious", jostickVarious);
    v.field("pausRot", pausRot);
    v.field("jostTypeSel", jostTypeSel);
    v.field("explPackSel", explPackSel);
    v.field("drpdnQS", drpdnQS);
    v.field("drpdnQS2", drpdnQS2);
    v.field("drpdnAA", drpdnAA);
    v.field("drpdnTQ", drpdnTQ);
    v.field("drpdnSQ", drpdnSQ);
    v.field("drpdnUTS", drpdnUTS);
    v.field("drpdnSD", drpdnSD);
    v.field("ambientOcclusion", ambientOcclusion);
    v.field("vignette", vignette);
    v.field("blurEffect", blurEffect);
}

void PauseMenu::update() {
    if (AudioSource* music = Ms.get()) music->volume = scenesettings::MscV;
}

void PauseMenu::Begin() {
    PM.reset(this);
    if (!gun)
        if (SLite* launcher = SLite::SL.get()) gun.reset(&launcher->entity());
    MapFlowPauseMenu::link.set(*this, *this);
    // Until a menu has run this pass (also after a reload) the weapon menu reads the record's speed.
    Weaponer::readGams = [] { return PM ? PM->gams : Mapper::gams(); };
    Weaponer::writeGams = [](float s) {
        if (PM) PM->gams = s;
    };
    for (const StoredSetting& s : storedSettings()) {
        float v = startValue(s);
        showSetting(s, v);
        applyStoredSetting(s, v);
    }
    AudioListener::volume = scenesettings::MastV;
    if (AudioSource* music = Ms.get()) music->volume = scenesettings::MscV;
    giveLookSensitivity();
    GameSettings();
    setSlider(hudGS, gams);
}

Entity* PauseMenu::canvasEntity() const {
    Entity* e = &entity();
    while (e && !e->get<Canvas>())
        e = e->transform().parent();
    return e;
}

void PauseMenu::showSetting(const StoredSetting& s, float storeValue) {
    showOnControl(s, canvasEntity(), storeValue);
}

void PauseMenu::giveLookSensitivity() {
    if (!Player) return;
    // A sensitivity of 0 or less would stop the look; it never gets past loading, but the console may set it.
    float sens = scenesettings::sens > 0 ? scenesettings::sens : 1.0f;
    if (auto* look = Player->get<LookRotator>()) look->speed = sens;
    if (auto* mouse = Player->get<MouseLookRotator>()) mouse->rotationSpeed = sens;
}

Camera* PauseMenu::playerCamera() const {
    Entity* rig = Player.get();
    if (!rig) return nullptr;
    if (Camera* c = rig->get<Camera>()) return c;
    return rig->getInChildren<Camera>(true);
}

void PauseMenu::Pause() {
    TimeHold::add(*this, [this] { return entity().activeInHierarchy(); });
    setShown(controls, false);
    if (Player) pausRot = Player->transform().rotation();
    if (Camera* c = mapcam.get()) c->setEnabled(false);
    if (SLite* launcher = launcherOn(gun)) launcher->Antzoom();
    scenesettings* ss = scenesettings::SS.get();
    if (ss) gams = ss->getSliderRate();
    // Every control shows the record's value; leaving the zoom put the launcher's own field of view on
    // the camera, so the player's is given back.
    for (const StoredSetting& s : storedSettings())
        if (s.field) showSetting(s, s.field());
    FOV(scenesettings::FOV);
    setSlider(GSsld, gams);
    // The gravity slider holds the square root of the strength the world has now (a map may have set it).
    if (Scene* s = scene())
        setSlider(GravitySld, std::sqrt(std::max(0.0f, -s->system<PhysicsWorld>().gravity().y)));
    // The mouse look stands still while paused; closing gives it the sensitivity back.
    if (auto* mouse = Player ? Player->get<MouseLookRotator>() : nullptr) mouse->rotationSpeed = 0;
    setShown(gun, false);
    if (Dropdown* d = drpdnQS.get()) d->setValueWithoutNotify(QualitySettings::qualityLevel());
    if (ss) ss->SetSpeed(0);
    setShown(Prosettings, false);
    GameSettings();
}

void PauseMenu::Contine() {
    scenesettings* ss = scenesettings::SS.get();
    if (ss) ss->LimitUpdate();
    setSlider(hudGS, gams);
    setShown(controls, true);
    if (Camera* c = playerCamera()) c->fieldOfView = scenesettings::FOV;
    if (Camera* c = mapcam.get()) c->setEnabled(true);
    setShown(gun, !launcherHidden());
    giveLookSensitivity();
    PrefStore& p = PrefStore::current();
    p.setInt(prefkey::kType, ss ? ss->type : 0);
    p.setInt(prefkey::kExplosion, scenesettings::explosion);
    p.setFloat(prefkey::kSens, scenesettings::sens);
    p.setFloat(prefkey::kFOV, scenesettings::FOV);
    p.setFloat(prefkey::kScat, scenesettings::Scat);
    // Closed before the speed returns: the open menu holds time, and so does the HUD's pause after it.
    entity().setActive(false);
    if (ss) ss->SetSpeed(gams);
    if (HUDController* hud = HUDController::HUD.get()) hud->PauseTime(hud->paused);
}

void PauseMenu::Contin() {
    Pausepress* pp = pausepresser ? pausepresser->get<Pausepress>() : nullptr;
    if (!pp) return Contine();
    pp->Cont();
    pp->paused = false;
}

void PauseMenu::hidePages() {
    setShown(Prosettings, false);
    setShown(graph, false);
    setShown(game, false);
    setShown(help, false);
}

void PauseMenu::GameSettings() {
    hidePages();
    setShown(game, true);
}

void PauseMenu::Help() {
    hidePages();
    setShown(help, true);
}

void PauseMenu::Maps() {
    hidePages();
    Contine();
    if (!bld) {
        Mapper* mapper = Player ? Player->get<Mapper>() : nullptr;
        if (!mapper) mapper = Mapper::M.get();
        if (mapper) mapper->MapViewer();
        return;
    }
    if (PauseMenuEditor* editor = PauseMenuEditor::link.get()) editor->BuildStart();
    if (Player) Player->transform().setRotation(pausRot);
}

void PauseMenu::Weaponry() {
    hidePages();
    Contine();
    Weaponer* weapons = Player ? Player->get<Weaponer>() : nullptr;
    if (!weapons) weapons = Weaponer::W.get();
    if (weapons) weapons->Changer();
}

void PauseMenu::confdesk() {
    setShown(menuquite, false);
    setShown(deskquite, true);
}

void PauseMenu::cancle() {
    setShown(deskquite, false);
    setShown(menuquite, false);
}

void PauseMenu::confmenu() {
    // The desktop cursor is never captured by this game, so there is no cursor to release here.
    if (!bld) {
        // The question is asked over the open menu, so time stays stopped; leaving for the title
        // (menu()) starts it, and answering No leaves it as the menu holds it.
        setShown(deskquite, false);
        setShown(menuquite, true);
        return;
    }
    setShown(body, false);
    if (auto* mouse = Player ? Player->get<MouseLookRotator>() : nullptr) {
        mouse->rotationSpeed = scenesettings::sens;
    } else if (FirstPersonController* walker = walkerOf(Player)) {
        walker->horizontalSensitivity = scenesettings::sens;
        walker->verticalSensitivity = scenesettings::sens;
    }
    if (Entity* parent = transform().parent())
        if (auto* pp = parent->get<Pausepress>()) pp->paused = false;
    setShown(gun, !launcherHidden());
    // Hidden first: the open menu holds time, and speed 1 must reach the clock with its step.
    entity().setActive(false);
    if (scenesettings* ss = scenesettings::SS.get())
        ss->SetSpeed(1);
    else if (Scene* s = scene())
        s->clock().timeScale = 1;
}

void PauseMenu::keepPlayersSpeed() const {
    // The open menu stored 0 for the stopped clock; the next game starts at the speed the player chose.
    float speed = gams;
    if (scenesettings* ss = scenesettings::SS.get()) speed = ss->getSliderRate();
    if (speed > 0) PrefStore::current().setFloat(prefkey::kGameSpeed, speed);
}

void PauseMenu::desk() {
    keepPlayersSpeed();
    SceneDirector::instance().requestQuit();
}

void PauseMenu::menu() {
    keepPlayersSpeed();
    if (Scene* s = scene()) s->clock().timeScale = 1;
    SceneDirector::instance().requestLoad(kMenuScene);
}

void PauseMenu::ReScene() {
    SceneDirector::instance().requestReload();
}

std::string PauseMenu::gamePageAddress() {
    std::string stored = PrefStore::current().getString(prefkey::kGamePage, "");
    return stored.empty() ? kDefaultGamePage : stored;
}

void PauseMenu::GamePage() {
    openUrl(gamePageAddress());
}

} // namespace destruct
