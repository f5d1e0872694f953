// The main game scene: what it is assembled from, the first map through its widgets, every catalogue map
// played by the console script, and the window opening on the first map.
#include "support/png_decoder.h"
#include "support/run_game.h"
#include "support/scene_test_context.h"
#include "support/test_paths.h"

#include "controls/look_rotator.h"
#include "destruction/offer.h"
#include "game/content.h"
#include "game/game_scene.h"
#include "maps/map_catalogue.h"
#include "maps/mapper.h"
#include "maps/start_view.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/scene/entity.h"
#include "platform/store/pref_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "settings/scenesettings.h"
#include "weapons/slite.h"
#include "weapons/weaponer.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace destruct::test {
namespace {

// Checks the main scene at three depths. The fixture builds it in the test process over an empty
// preference store and inspects its entities, and works the map viewer by pressing its buttons. A
// script run then plays the maps and compares the names it printed with the catalogue. The last
// test opens a real window on a virtual display and judges the saved picture by counting pixel
// colours.
class GameScene : public SceneTestContext {
  protected:
    static void SetUpTestSuite() {
        for (auto& e : loadContent(sourcePath("/assets")))
            ADD_FAILURE() << e;
    }
    GameScene() : store_(PrefStore::open(makeTempDir())) {
        // The store is made current before the scene is built, so a preference read during the
        // build comes from the empty store.
        PrefStore::setCurrent(store_.get());
        // Starting away from 1 lets the first-map test see the value reach 1.
        scenesettings::FDT = 0.9f;
        buildGameScene(scene());
    }
    // The destructor's body runs before the members are destroyed, so the current-store pointer is
    // cleared while store_ still holds the store.
    ~GameScene() override { PrefStore::setCurrent(nullptr); }

    Mapper& mapper() { return *Mapper::M; }
    // Calls the button's own press, with no touch position involved. A failed ASSERT leaves only
    // this helper, and the calling test goes on.
    void press(const std::string& path) {
        Entity* e = scene().findByPath(path);
        ASSERT_NE(e, nullptr) << path;
        ASSERT_NE(e->get<Button>(), nullptr) << path;
        e->get<Button>()->press();
    }

  private:
    std::unique_ptr<PrefStore> store_;
};

TEST_F(GameScene, TheRigCarriesTheControllersWithTheCameraAndLauncherBelow) {
    std::vector<Entity*> rigs = scene().findWithTag("Player");
    ASSERT_EQ(rigs.size(), 1u);
    Entity* rig = rigs[0];
    EXPECT_EQ(rig->get<Mapper>(), Mapper::M.get());
    EXPECT_NE(rig->get<Weaponer>(), nullptr);
    EXPECT_NE(rig->get<LookRotator>(), nullptr);
    std::vector<Entity*> cameras = scene().findWithTag("MainCamera");
    ASSERT_EQ(cameras.size(), 1u);
    // The chain is rig, then camera, then launcher, so turning the rig carries the other two with
    // it.
    EXPECT_EQ(cameras[0]->transform().parent(), rig);
    EXPECT_NE(cameras[0]->get<Camera>(), nullptr);
    ASSERT_TRUE(SLite::SL);
    EXPECT_EQ(SLite::SL->entity().transform().parent(), cameras[0]) << "the launcher hangs under the camera";
    EXPECT_NE(scene().findFirst<Light>(), nullptr);
    EXPECT_NE(scene().findFirst<Offer>(), nullptr) << "the world bounds";
    ASSERT_TRUE(scenesettings::SS);
}

TEST_F(GameScene, OneEnvironmentShowsAtATimeAndTheMapFlowHasItsWidgets) {
    EXPECT_EQ(scene().countWithTag("Finish"), 1);
    ASSERT_EQ(mapper().enviroments.size(), 5u);
    EXPECT_TRUE(mapper().enviroments[0].terrainObject->activeInHierarchy());
    EXPECT_TRUE(mapper().tc) << "the meadow keeps a height snapshot";
    EXPECT_EQ(mapper().mappacks.size(), MapCatalogue::global().packs().size());
    ASSERT_TRUE(mapper().terrainTypeDD);
    // The dropdown has one option for each of the five environments, and the viewer test relies on
    // the shared index when it selects 4 for the Moon.
    EXPECT_EQ(mapper().terrainTypeDD->options().size(), 5u);
    EXPECT_EQ(mapper().terrainTypeDD->options()[4], "Moon");
    for (auto* ref : {&mapper().menubat, &mapper().guncontrols, &mapper().playercontrols, &mapper().MapUI,
                      &mapper().previewCam, &mapper().backBut})
        EXPECT_TRUE(*ref);
    EXPECT_FALSE(mapper().MapUI->activeSelf());
    for (size_t i = 0; i < mapper().mappacks.size(); ++i)
        EXPECT_NE(scene().findByPath("Canvas/MapViewer/Packs/Pack" + std::to_string(i)), nullptr) << i;
}

TEST_F(GameScene, TheFirstMapIsBuiltAtTheSiteAndTheViewerWorksThroughItsButtons) {
    // The map is not there as soon as the scene is built: a frame and 0.55 simulated seconds pass
    // before cmap is read.
    frames(1);
    simulateReal(0.55);
    ASSERT_TRUE(mapper().cmap);
    EXPECT_EQ(mapper().cmap->name(), "Castle");
    EXPECT_LT(distance(mapper().cmap->transform().position(), Mapper::kMapPosition), 1e-4f);
    EXPECT_FLOAT_EQ(scenesettings::FDT, 1);
    auto bounds = mapBounds(*mapper().cmap);
    ASSERT_TRUE(bounds);
    // The expected position is computed from the built map's own bounds, for a 16:9 screen and the
    // field of view in force, so no coordinates need updating when the castle changes.
    StartView view = startViewFor(bounds->first, bounds->second, scenesettings::FOV, 16.0f / 9.0f);
    EXPECT_LT(distance(scene().findWithTag("Player")[0]->transform().position(), view.position), 0.05f)
        << "play begins at the castle's own start view";

    press("Canvas/PlayBar/Maps");
    EXPECT_TRUE(mapper().inuse);
    EXPECT_TRUE(mapper().MapUI->activeInHierarchy());
    press("Canvas/MapViewer/Next");
    // The counter starts from one, so a single Next from the first map reads 2.
    EXPECT_EQ(mapper().mapT->text, "2/" + std::to_string(mapper().mappacks[0].maps.size()));
    frames(1);
    EXPECT_EQ(scene().findByPath("Canvas/MapViewer/MapName/Label")->get<Text>()->text, "Brick Wall");
    EXPECT_FALSE(SLite::SL->entity().activeInHierarchy()) << "the viewer shows no launcher";
    EXPECT_FALSE(scene().findByPath("Canvas/Hud/Crosshair")->activeInHierarchy());
    ASSERT_TRUE(mapper().terrainTypeDD->select(4));
    EXPECT_TRUE(mapper().enviroments[4].terrainObject->activeInHierarchy());
    // Choosing another environment brings up the way back, captioned with the name of the one play
    // came from, index 0.
    EXPECT_TRUE(mapper().backBut->activeSelf());
    EXPECT_EQ(mapper().backBut->getInChildren<Text>()->text, "Back to " + mapper().enviroments[0].name);
    // Picking a pack goes to its first map. Play then takes both that map and the chosen
    // environment, so the Moon must still be current after the viewer closes.
    press("Canvas/MapViewer/Packs/Pack1");
    press("Canvas/MapViewer/Play");
    EXPECT_FALSE(mapper().inuse);
    EXPECT_EQ(mapper().cmap->name(), "Watchtower");
    EXPECT_EQ(mapper().getCurrentTerrainID(), 4);
    EXPECT_TRUE(mapper().menubat->activeInHierarchy());
    EXPECT_TRUE(SLite::SL->entity().activeInHierarchy());
}

// A file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(GameScript, PlayEveryMapRunsEachCatalogueMapWithoutErrors) {
    // The catalogue is loaded here for the comparison below; what the script played is known only
    // from its printed lines.
    for (auto& e : loadContent(sourcePath("/assets")))
        ADD_FAILURE() << e;
    GameRun run = runGame(readFile(sourcePath("/assets/scripts/play_every_map.txt")));
    EXPECT_EQ(run.status, 0) << run.stdoutText.substr(0, 2000);
    EXPECT_EQ(run.first("error"), nullptr) << run.stdoutText.substr(0, 2000);
    std::vector<std::string> played, catalogue;
    for (auto& line : run.lines)
        if (line.value("get", "") == "Mapper.mapName") played.push_back(line["value"].get<std::string>());
    for (auto& pack : MapCatalogue::global().packs())
        for (auto& m : pack.maps)
            catalogue.push_back(m.get()->root().name());
    // Comparing the whole lists makes a skipped, repeated or reordered map fail.
    EXPECT_EQ(played, catalogue);
}

TEST(GameWindow, TheGameOpensOnTheFirstMapUnderASky) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    std::string dir = makeTempDir(), png = dir + "/game.png";
    std::string cmd =
        "env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "
        "'-screen 0 1280x720x24' '" +
        destructBinary() + "' --data-dir '" + dir + "/data' --screenshot '" + png +
        "' --frames 90 --size 640x360 >'" + dir + "/out.txt' 2>&1";
    int st = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code. A run ended by a signal becomes -1, so
    // it cannot pass for success.
    ASSERT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 0) << readFile(dir + "/out.txt");
    DecodedImage img = readPngFile(png);
    ASSERT_TRUE(img.ok);
    // Pixels are three bytes each, row by row: in a picture 640 wide, x = 2 and y = 1 start at
    // byte (640 + 2) * 3 = 1926.
    auto pixel = [&](int x, int y) { return &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3]; };
    int skyish = 0, grey = 0, all = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; x += 2, ++all) {
            const uint8_t* p = pixel(x, y);
            // Sky is sought in the top sixth, where blue must beat red by more than 15.
            if (y < img.height / 6 && p[2] > p[0] + 15) ++skyish;
            int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            // Stone is a pixel with nearly equal channels that is not too dark, in the band
            // between a third and three quarters of the way down.
            if (y > img.height / 3 && y < img.height * 3 / 4 && spread < 18 && p[0] > 60) ++grey;
        }
    // At 640x360 the top sixth holds 60 * 320 = 19200 samples, and more than 9600 of them, half,
    // must look like sky. Grey needs more than 115200 / 50 = 2304.
    EXPECT_GT(skyish, all / 6 / 2) << "the top of the picture is sky";
    EXPECT_GT(grey, all / 50) << "stone blocks of the first map stand in the middle";
}

} // namespace
} // namespace destruct::test
