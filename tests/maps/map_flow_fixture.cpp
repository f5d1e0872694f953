// The map flow fixture's scene and test maps.
#include "maps/map_flow_fixture.h"
#include "support/test_paths.h"

#include "destruction/destructer.h"
#include "game/content.h"
#include "maps/map_layout.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "settings/pref_keys.h"
#include "settings/scenesettings.h"
#include "support/run_game.h"
#include "weapons/slite.h"

namespace destruct::test {
namespace {

// Sets up the small world in which the map flow tests run. The suite loads the shipped content
// first, because the test maps are columns of one of its blocks, and then loads each map's JSON
// and expands its layout into blocks. The constructor installs a preference store and presets the
// quality, build() creates the scene and wires the Mapper inside one build bracket, and
// startPlaying() runs it until the first map is there. The remaining helpers act on the map in
// play or on one height sample of the first ground.
void loadMap(const std::string& name, const std::string& json) {
    TemplateLibrary& lib = TemplateLibrary::global();
    for (auto& e : lib.loadText(name, json, name + ".json"))
        ADD_FAILURE() << e;
    for (auto& e : MapLayout::expand(*lib.find(name), lib))
        ADD_FAILURE() << e;
}

// Returns the JSON of a vertical stack. The instance text is spliced in right before the MapLayout
// component, so it must be empty or end with a comma. With blocks = 3 the centres lie at y 0.5,
// 1.5 and 2.5.
std::string column(const std::string& name, int blocks, const std::string& instance) {
    return R"({"name": ")" + name + R"(", "components": [)" + instance +
           R"({"type": "MapLayout", "pieces": [{"block": "blocks/stone_cube", "position": [0, 0.5, 0],
                "countY": )" +
           std::to_string(blocks) + R"(, "step": [0, 1, 0]}]}]})";
}

Entity* marker(Scene& scene, const char* name, bool active = true) {
    Entity* e = scene.createEntity(name);
    e->setActive(active);
    return e;
}

} // namespace

void MapFlowTest::SetUpTestSuite() {
    for (auto& e : loadContent(sourcePath("/assets")))
        ADD_FAILURE() << e;
    const std::string instance = R"({"type": "MapInstance"}, )";
    loadMap("test_maps/tower", column("Tower", 3, instance));
    loadMap("test_maps/wall", column("Wall", 2, instance));
    loadMap("test_maps/pillar", column("Pillar", 1, instance));
    loadMap("test_maps/moon", column("Moon", 2, R"({"type": "MapInstance", "gravity": 1.635}, )"));
    // The empty instance text leaves the MapInstance out, so one test map carries blocks but no
    // such component.
    loadMap("test_maps/bare", column("Bare", 1, ""));
}

MapFlowTest::MapFlowTest() : store_(PrefStore::open(makeTempDir())) {
    PrefStore::setCurrent(store_.get());
    store_->setFloat(prefkey::kFDT, kStoredQuality);
    // Static state outlives a test, so it is set again each time. 0.9 differs from the stored 0.6,
    // which shows whether a later value came from the store.
    scenesettings::FDT = 0.9f;
}

MapFlowTest::~MapFlowTest() {
    // The destructor body runs before the members are released, so the current store is unset
    // while store_ still exists.
    PrefStore::setCurrent(nullptr);
}

void MapFlowTest::build() {
    Scene& s = scene();
    // The Mapper is added long before its packs and references are assigned below. The bracket
    // holds activation back until endBuild, so it does not wake half wired.
    s.beginBuild();
    s.createEntity("Settings")->add<scenesettings>();
    auto terrain = [&](const char* name, bool snapshot) {
        Entity* g = s.createEntity(name);
        g->setTag("Finish");
        g->transform().setPosition({-20, 0, -20});
        auto* t = g->add<Terrain>();
        t->heightmapResolution = 9;
        t->size = {40, 20, 40};
        t->baseHeight = kGroundHeight;
        if (snapshot) g->add<TerrainController>();
        return g;
    };
    groundA = terrain("Ground A", true);
    groundB = terrain("Ground B", false);
    groundB->setActive(false);

    rig = s.createEntity("Player");
    rig->setTag("Player");
    rig->transform().setPosition({0, 15, -20});
    s.createEntity("Launcher", rig)->add<SLite>();
    mapper_ = rig->add<Mapper>();
    menubat = marker(s, "Menu bar");
    guncontrols = marker(s, "Gun controls");
    playercontrols = marker(s, "Player controls");
    mapUI = marker(s, "Map UI", false);
    previewCam = marker(s, "Preview camera");
    backBut = marker(s, "Back button");
    internetCheck = marker(s, "Internet check");
    mapT = s.createEntity("Map number")->add<Text>();
    environments = s.createEntity("Environments")->add<Dropdown>();
    environments->setOptions({"A", "B"});
    // The listener captures this handle by value, since the local is gone once build() returns
    // while the dropdown keeps the listener.
    Ref<Mapper> m(mapper_);
    environments->onValueChanged.addListener([m](int i) { m->SetTerrainTo(i); });

    Mapper& mp = *mapper_;
    // Pack 0 begins with the tower, which is therefore the first map built, and pack 1 begins with
    // the moon map and its own gravity.
    mp.mappacks = {{"First", {{"test_maps/tower"}, {"test_maps/wall"}, {"test_maps/pillar"}}},
                   {"Second", {{"test_maps/moon"}, {"test_maps/bare"}}}};
    mp.enviroments = {{"Sky Day", groundA, "Day"}, {"Sky Dusk", groundB, "Dusk"}};
    mp.menubat = menubat;
    mp.guncontrols = guncontrols;
    mp.playercontrols = playercontrols;
    mp.MapUI = mapUI;
    mp.previewCam = previewCam;
    mp.backBut = backBut;
    mp.internetCheck = internetCheck;
    mp.mapT = mapT;
    mp.terrainTypeDD = environments;
    s.endBuild();
}

void MapFlowTest::startPlaying() {
    frames(1);
    // The 0.05 s on top of the 0.5 s wait carries the clock clearly past it. The assertion below
    // leaves only this function, not the calling test.
    simulateReal(0.55);
    ASSERT_TRUE(mapper().cmap) << "the first map was not built";
}

Entity* MapFlowTest::spawnTagged(const std::string& tag) {
    Entity* e = entity(tag + " thing", {0, 20, 0});
    e->setTag(tag);
    return e;
}

void MapFlowTest::breakABlock() {
    Entity* map = mapper().cmap.get();
    ASSERT_NE(map, nullptr);
    map->getInChildren<Destructer>()->Dead();
    frames(1);
}

int MapFlowTest::blocksOf(Entity* map) const {
    // A null map counts as 0 blocks, so callers can pass a map that was never built.
    return map ? static_cast<int>(map->getAllInChildren<Destructer>(true).size()) : 0;
}

float MapFlowTest::groundSample() const {
    // Index 4 is the middle of the nine samples per side, 0 to 8, and the one raiseGround()
    // writes, so a raise can be read back here.
    return groundA->get<Terrain>()->getHeights(4, 4, 1, 1).at(0, 0);
}

void MapFlowTest::raiseGround(float to) {
    HeightBlock b{1, 1, {to}};
    groundA->get<Terrain>()->setHeights(4, 4, b);
}

} // namespace destruct::test
