// Mapper: the map flow between starting, playing, viewing and editing, and the environment switch.
#include "maps/mapper.h"

#include "maps/map_instance.h"
#include "maps/map_links.h"
#include "maps/start_view.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/render/material_library.h"
#include "platform/render/render_world.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/store/pref_store.h"
#include "settings/pref_keys.h"
#include "settings/scenesettings.h"
#include "weapons/slite.h"

#include <algorithm>
#include <cmath>

namespace destruct {

// Moves the player between playing a map, browsing maps in the viewer and building, and switches
// the environment around them. In the viewer cmap is the preview and lastmap the hidden map to
// return to; Play settles which of the two stays. GoScene replaces cmap from the catalogue, or
// starts a routine when a community map's text is held. lastTer is the environment on show and
// playTer the one in play, and Play brings them together. Physics quality is raised around builds,
// and PhysicsLower later puts the stored value back.
DESTRUCT_REGISTER_COMPONENT(Mapper);

namespace {

constexpr double kFirstBuildDelay = 0.5;      // real seconds from the start step to the first map
constexpr double kQualityRestoreDelay = 0.75; // real seconds the build quality is held after play resumes
constexpr float kBuildQuality = 1;
constexpr float kStoredQualityDefault = 0.8f;
// A held text shorter than this counts as no community map. It is only a presence test: even the
// shortest full record, nine digits with their separators, is 18 characters long.
constexpr size_t kCommunityTextMin = 6;

void setPhysics(float quality) {
    if (scenesettings* ss = scenesettings::SS.get()) ss->SetPhysics(quality);
}

float storedQuality() {
    return PrefStore::current().getFloat(prefkey::kFDT, kStoredQualityDefault);
}

void show(const Ref<Entity>& e, bool on) {
    if (Entity* x = e.get()) x->setActive(on);
}

void destroyTagged(Scene& scene, const char* tag) {
    for (Entity* e : scene.findWithTag(tag))
        scene.destroy(e);
}

void destroyRef(Scene& scene, const Ref<Entity>& e) {
    if (Entity* x = e.get()) scene.destroy(x);
}

void clearDebris() {
    if (scenesettings* ss = scenesettings::SS.get()) ss->ClearDebris();
}

// frc is the square root of the wanted strength, because both routes square it: 3 gives a world
// gravity of (0, -9, 0). Going through the pause menu also keeps its slider in step.
void setMapGravity(Scene& scene, float frc) {
    if (MapFlowPauseMenu* pm = MapFlowPauseMenu::link.get())
        pm->SetGravity(frc);
    else
        scene.system<PhysicsWorld>().setGravity({0, -frc * frc, 0});
}

// The link's owner reads as null when unset or gone, and then there is nothing to stop.
template <class I> void stopRoutinesOf(const MapLink<I>& link) {
    if (Component* c = link.owner()) c->stopAllRoutines();
}

} // namespace

// firstBuildAt_, starter_ and gravityTer_ are not handed to the visitor, so whatever walks the
// fields does not see them.
void Mapper::visitFields(FieldVisitor& v) {
    v.field("inuse", inuse);
    v.field("cmap", cmap);
    v.field("lastmap", lastmap);
    v.field("menubat", menubat);
    v.field("guncontrols", guncontrols);
    v.field("playercontrols", playercontrols);
    v.field("MapUI", MapUI);
    v.field("previewCam", previewCam);
    v.field("backBut", backBut);
    v.field("mappacks", mappacks);
    v.field("mapT", mapT);
    v.field("stpos", stpos);
    v.field("strot", strot);
    v.field("pauspos", pauspos);
    v.field("pausrot", pausrot);
    v.field("tc", tc);
    v.field("terrainTypeDD", terrainTypeDD);
    v.field("enviroments", enviroments);
    v.field("cpack", cpack);
    v.field("cmapnum", cmapnum);
    v.field("lastTer", lastTer);
    v.field("playTer", playTer);
    v.field("internetCheck", internetCheck);
    v.field("randomMapString", randomMapString);
    v.field("ownerName", ownerName);
    v.field("randMapid", randMapid);
    v.field("lastRandom", lastRandom);
    v.field("maxMaps", maxMaps);
    v.field("tries", tries);
}

// Asks the pause menu first, then the settings record, and falls back to the constant only when
// neither exists.
float Mapper::gams() {
    if (MapFlowPauseMenu* pm = MapFlowPauseMenu::link.get()) return pm->chosenGameSpeed();
    // Before the pause menu's start-up pass its choice is a placeholder; the record holds the stored one.
    if (scenesettings* ss = scenesettings::SS.get()) return ss->getSliderRate();
    return MapFlowPauseMenu::kDefaultGameSpeed;
}

void Mapper::awake() {
    WorkshopMapFlow::link.set(*this, *this);
    if (Scene* s = scene()) {
        std::vector<Entity*> ground = s->findWithTag("Finish");
        // This is only the first ground controller; SetTerrainTo replaces tc with that of the
        // environment it shows.
        if (!ground.empty()) tc = ground.front()->get<TerrainController>();
    }
    if (Dropdown* dd = terrainTypeDD.get())
        dd->setValue(PrefStore::current().getInt(prefkey::kTerrainType, 0));
    M.reset(this);
}

void Mapper::onDestroy() {
    // Another Mapper may have taken M over in its own awake, so only the current holder clears it.
    if (M.get() == this) M.reset();
}

void Mapper::start() {
    Transform& rig = transform();
    // The rig's starting pose is kept because MapViewer and BuildMod put the rig back there.
    stpos = rig.position();
    strot = rig.rotation();
    // The due time is stored as well as waited for, so that PausePress can work out how much of
    // the delay is left.
    firstBuildAt_ = clock().realtimeSinceStartup + kFirstBuildDelay;
    starter_ = startRoutine(Starter());
    if (scenesettings* ss = scenesettings::SS.get()) ss->SetSpeed(gams());
    show(previewCam, false);
    show(internetCheck, false);
    if (MapFlowWorkshop* ws = MapFlowWorkshop::link.get()) ws->requestCommunityMapCount();
}

// Not a coroutine itself: it hands back firstBuild's routine, so the normal start and the restart
// in PausePress share one body.
Routine Mapper::Starter() {
    return firstBuild(kFirstBuildDelay);
}

Routine Mapper::firstBuild(double delay) {
    co_await waitRealSeconds(delay);
    setPhysics(kBuildQuality);
    GoScene(false);
    // GoScene comes first because applyGravity looks at the map in cmap and leaves a gravity of
    // its own alone.
    applyGravity();
    if (Entity* map = cmap.get()) placeAtStartView(entity(), *map);
    startRoutine(PhysicsLower());
}

// The wait runs in real time, so a slowed or stopped game clock does not hold the quality up.
// Stopping this routine early leaves the quality raised, which is why PausePress sets it directly.
Routine Mapper::PhysicsLower() {
    co_await waitRealSeconds(kQualityRestoreDelay);
    setPhysics(storedQuality());
}

// An invalid pack counts as empty, so a caller that checks cmapnum against this result never
// indexes mappacks out of range.
int Mapper::mapsInPack() const {
    if (cpack < 0 || cpack >= static_cast<int>(mappacks.size())) return 0;
    return static_cast<int>(mappacks[static_cast<size_t>(cpack)].maps.size());
}

bool Mapper::communityShown() const {
    return randomMapString.size() >= kCommunityTextMin;
}

void Mapper::showMapNumber() {
    if (Text* t = mapT.get()) t->text = std::to_string(cmapnum + 1) + "/" + std::to_string(mapsInPack());
}

// The old map goes before anything else, so when the pack has no such map or its template is not
// loaded, cmap stays null. Play relies on that to bring the kept map back.
void Mapper::GoScene(bool) {
    Scene* s = scene();
    if (!s) return;
    destroyRef(*s, cmap);
    cmap.reset();
    if (randomMapString.size() >= kCommunityTextMin) {
        // The text is passed along as an argument and this call returns at once; nothing below
        // runs for a community map.
        startRoutine(RandomMapPrepare(randomMapString));
        return;
    }
    if (MapFlowWorkshop* ws = MapFlowWorkshop::link.get()) ws->hideRatingPanel();
    randomMapString.clear();
    if (cmapnum < 0 || cmapnum >= mapsInPack()) {
        log::warn("Mapper: there is no map " + std::to_string(cmapnum) + " in pack " + std::to_string(cpack));
        return;
    }
    const TemplateRef& ref = mappacks[static_cast<size_t>(cpack)].maps[static_cast<size_t>(cmapnum)];
    const Template* t = ref.get();
    if (!t) {
        log::error("Mapper: map template \"" + ref.name + "\" is not loaded");
        return;
    }
    cmap = s->instantiate(*t, kMapPosition, Quat::identity());
    // A negative gravity means the map sets none. The root is taken because setMapGravity squares
    // its argument: 4 goes in as 2 and comes out as 4.
    if (MapInstance* info = t->root().get<MapInstance>(); info && info->gravity >= 0)
        setMapGravity(*s, std::sqrt(info->gravity));
}

void Mapper::MapViewer() {
    Scene* s = scene();
    if (!s) return;
    // Opened again while open: the kept map and the pose to return to stay as they are.
    bool reopened = inuse;
    setPhysics(kBuildQuality);
    show(backBut, true);
    labelBack();
    if (TerrainController* t = tc.get()) t->StartHeights();
    inuse = true;
    if (SLite* gun = SLite::SL.get()) gun->ClearAll();
    showMapNumber();
    // Only the first opening records the player's pose. A second one would store the viewer's own
    // start pose and lose the place to return to.
    if (!reopened) {
        pauspos = transform().position();
        pausrot = transform().rotation();
    }
    transform().setPositionAndRotation(stpos, strot);
    Deactivate(true);
    if (!reopened) {
        // The map in play moves to lastmap and cmap is emptied before GoScene runs, since GoScene
        // destroys whatever cmap holds.
        lastmap = cmap;
        cmap.reset();
        if (Entity* kept = lastmap.get()) kept->setActive(false);
    }
    GoScene(false);
    destroyTagged(*s, "cwall");
}

void Mapper::MapSwitch(bool next) {
    Deactivate(true);
    int count = mapsInPack();
    cmapnum += next ? 1 : -1;
    // The number wraps at both ends: in a pack of 12, next from 11 gives 12 and becomes 0, and
    // back from 0 gives -1 and becomes 11.
    if (cmapnum >= count) cmapnum = 0;
    if (cmapnum < 0) cmapnum = count - 1;
    showMapNumber();
    // The community text must be gone before GoScene, which would otherwise rebuild that map
    // instead of the chosen one.
    randomMapString.clear();
    GoScene(false);
}

// A bad pack number is refused before anything changes, so the current preview stays.
void Mapper::SwitchPack(int newpack) {
    if (newpack < 0 || newpack >= static_cast<int>(mappacks.size())) {
        log::warn("Mapper: there is no pack " + std::to_string(newpack));
        return;
    }
    Deactivate(true);
    cpack = newpack;
    cmapnum = 0;
    randomMapString.clear();
    GoScene(false);
    showMapNumber();
}

// A map build run as this component's routine stops where it stands. Routines started after this
// call are not touched, so Play can start PhysicsLower at its end.
void Mapper::stopLinkedRoutines() {
    stopRoutinesOf(MapFlowWorkshop::link);
    stopRoutinesOf(MapFlowEditor::link);
    stopAllRoutines();
}

void Mapper::Play() {
    Scene* s = scene();
    if (!s) return;
    stopLinkedRoutines();
    inuse = false;
    // playTer has to be set before applyGravity, which compares it with the environment whose
    // gravity was last applied.
    playTer = lastTer;
    // A map chosen in the viewer starts from its own view; the kept map from where the player left it.
    bool chosen = bool(cmap);
    applyGravity();
    MapFlowHud* hud = MapFlowHud::link.get();
    // While the HUD is paused the game speed is left alone, so leaving the viewer does not set the
    // clock running behind the pause.
    if (!(hud && hud->isPaused()))
        if (scenesettings* ss = scenesettings::SS.get()) ss->SetSpeed(gams());
    if (cmap) {
        clearDebris();
        destroyRef(*s, lastmap);
    } else {
        cmap = lastmap;
        // Only when the preview could not be built: the kept map must not stay hidden in play.
        if (Entity* kept = cmap.get()) kept->setActive(true);
    }
    show(menubat, true);
    show(guncontrols, true);
    show(playercontrols, true);
    show(previewCam, false);
    show(MapUI, false);
    showLauncher(true);
    // The saved pose serves for the kept map, and also for a chosen map when placeAtStartView
    // reports failure.
    if (!chosen || !cmap || !placeAtStartView(entity(), *cmap))
        transform().setPositionAndRotation(pauspos, pausrot);
    startRoutine(PhysicsLower());
}

void Mapper::applyGravity() {
    Scene* s = scene();
    // Only a change of environment brings its gravity; within one, a map keeps the gravity before it.
    if (!s || playTer == gravityTer_) return;
    // The environment is marked as handled before the early returns below, so a gravity set by
    // hand or by the map is not reconsidered until playTer changes again.
    gravityTer_ = playTer;
    MapFlowPauseMenu* pm = MapFlowPauseMenu::link.get();
    if (pm && pm->gravityByHand()) return;
    // A map's own gravity (GoScene set it) comes before its environment's, which comes before Earth's.
    Entity* map = cmap ? cmap.get() : lastmap.get();
    if (MapInstance* info = map ? map->get<MapInstance>() : nullptr; info && info->gravity >= 0) return;
    // A negative preset gravity means none is given, and an environment index out of range counts
    // the same; both fall back to Earth's.
    float g = kEarthGravity;
    if (playTer >= 0 && playTer < static_cast<int>(enviroments.size()) &&
        enviroments[static_cast<size_t>(playTer)].gravity >= 0)
        g = enviroments[static_cast<size_t>(playTer)].gravity;
    setMapGravity(*s, std::sqrt(g));
}

void Mapper::showLauncher(bool on) {
    // The viewer shows the map alone: no launcher hanging in its view.
    if (SLite* gun = SLite::SL.get()) gun->entity().setActive(on);
}

// Runs on opening the viewer and on each change of environment, the two moments when the label can
// go out of date. An invalid playTer counts as the same environment, which also guards the index
// below.
void Mapper::labelBack() {
    // Back returns to the map in play in its own environment; the button says so when another is shown.
    Text* t = backBut ? backBut->getInChildren<Text>(true) : nullptr;
    if (!t) return;
    bool same = lastTer == playTer || playTer < 0 || playTer >= static_cast<int>(enviroments.size());
    const std::string& name = same ? std::string() : enviroments[static_cast<size_t>(playTer)].name;
    t->text = same || name.empty() ? "Back" : "Back to " + name;
}

void Mapper::Back() {
    Scene* s = scene();
    if (!s) return;
    // The terrain is restored first because SetTerrainTo also replaces tc, and LastHeights must
    // reach the controller of the environment in play.
    if (lastTer != playTer) SetTerrainTo(playTer);
    if (TerrainController* t = tc.get()) t->LastHeights();
    destroyRef(*s, cmap);
    if (MapFlowEditor* editor = MapFlowEditor::link.get()) editor->Clear();
    // With cmap empty, Play takes its other branch and makes the kept map current again. If that
    // map is gone, GoScene below builds a fresh one.
    cmap.reset();
    if (Entity* kept = lastmap.get())
        kept->setActive(true);
    else
        GoScene(false);
    Play();
}

// Play runs first to stop routines and bring the controls back; the pose it sets is then
// overwritten with the starting one, and both maps are removed to leave the stage empty for
// building.
void Mapper::BuildMod() {
    Scene* s = scene();
    if (!s) return;
    Play();
    transform().setPositionAndRotation(stpos, strot);
    destroyTagged(*s, "cwall");
    destroyRef(*s, cmap);
    destroyRef(*s, lastmap);
}

void Mapper::RestartCurrentMap() {
    // In the viewer the map in the scene is the preview: only it is rebuilt, and the kept map, its
    // debris and the held physics quality stay for Back or Play.
    if (inuse) return GoScene(false);
    startRoutine(RestartRoutine());
}

Routine Mapper::RestartRoutine() {
    Scene* s = scene();
    if (!s) co_return;
    setPhysics(kBuildQuality);
    if (SLite* gun = SLite::SL.get()) gun->ClearAll();
    destroyTagged(*s, "cwall");
    if (cmap) {
        clearDebris();
        destroyRef(*s, lastmap);
    } else {
        cmap = lastmap;
    }
    co_await nextFrame();
    // The menu is looked up after the wait rather than before it, since a pointer taken earlier
    // could belong to a menu that has gone in the meantime.
    MapFlowPauseMenu* pm = MapFlowPauseMenu::link.get();
    if (randomMapString.size() >= kCommunityTextMin) {
        destroyRef(*s, lastmap);
        lastmap = cmap;
        startRoutine(RandomMapPrepare(randomMapString));
    } else if (pm && pm->editorActive()) {
        if (MapFlowEditor* editor = MapFlowEditor::link.get()) editor->RestartMap();
    } else {
        // GoScene destroys the old cmap and builds its replacement, and lastmap is then pointed at
        // that same new map.
        GoScene(false);
        destroyRef(*s, lastmap);
        lastmap = cmap;
    }
    if (Entity* map = cmap.get()) placeAtStartView(entity(), *map);
    startRoutine(PhysicsLower());
}

void Mapper::PausePress() {
    // Pausing in the first half second must not leave the stage empty: the first build keeps its time.
    bool firstBuildPending = starter_.valid() && !starter_.finished();
    // This also ends a pending PhysicsLower, so the stored quality is put back right here instead.
    stopAllRoutines();
    setPhysics(storedQuality());
    // Paused 0.2 seconds after the start, the new routine waits the remaining 0.3; a due time
    // already past gives 0. The wait is in real time, so the map appears even while the game is
    // paused.
    if (firstBuildPending)
        starter_ = startRoutine(firstBuild(std::max(firstBuildAt_ - clock().realtimeSinceStartup, 0.0)));
}

void Mapper::SetTerrainTo(int ternum) {
    if (ternum < 0 || ternum >= static_cast<int>(enviroments.size())) {
        log::warn("Mapper: there is no environment " + std::to_string(ternum));
        return;
    }
    // Hiding comes before showing, so choosing the environment already on show leaves its terrain
    // visible.
    if (lastTer >= 0 && lastTer < static_cast<int>(enviroments.size()))
        show(enviroments[static_cast<size_t>(lastTer)].terrainObject, false);
    const EnviromentPreset& env = enviroments[static_cast<size_t>(ternum)];
    show(env.terrainObject, true);
    if (Scene* s = scene()) {
        auto sky = MaterialLibrary::global().find(env.skyBox);
        if (!sky) log::warn("Mapper: sky material \"" + env.skyBox + "\" is not loaded");
        // A sky that was not found is assigned all the same, which clears the previous
        // environment's sky.
        s->system<RenderWorld>().settings.skybox = sky;
    }
    // lastTer must be current before labelBack, which compares it with playTer to choose the
    // button's words.
    lastTer = ternum;
    labelBack();
    Entity* ground = env.terrainObject.get();
    tc = ground ? ground->get<TerrainController>() : nullptr;
}

// True gives the viewer's layout and false the one for play. Browsing calls pass true each time,
// which is harmless when the viewer is already open.
void Mapper::Deactivate(bool deact) {
    showLauncher(!deact);
    show(menubat, !deact);
    show(guncontrols, !deact);
    show(playercontrols, !deact);
    show(previewCam, deact);
    show(MapUI, deact);
}

} // namespace destruct
