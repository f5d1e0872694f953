// The map flow reaches the pause menu, the HUD, the editor and the workshop client only through its links.
#include "maps/map_flow_fixture.h"

#include "maps/map_links.h"
#include "platform/physics/physics_world.h"
#include "settings/scenesettings.h"

#include <cmath>
#include <vector>

namespace destruct::test {
namespace {

// Records what the map flow asks of the other controllers. One component implements all four
// interfaces and registers itself with their links when it wakes, so calls from the Mapper end up
// in a single log, and its questions are answered from public fields. The tests build the scene
// with this component, start playing, change those fields and call the Mapper directly. They then
// search the log or look at the resulting rate, gravity or map.
class FakeControllers : public Component,
                        public MapFlowPauseMenu,
                        public MapFlowHud,
                        public MapFlowEditor,
                        public MapFlowWorkshop {
    DESTRUCT_COMPONENT(FakeControllers)
  public:
    float gams = 0.5f;
    bool bld = false;
    bool paused = false;
    std::vector<std::string> calls;
    RoutineHandle longJob;

    void awake() override {
        MapFlowPauseMenu::link.set(*this, *this);
        MapFlowHud::link.set(*this, *this);
        MapFlowEditor::link.set(*this, *this);
        MapFlowWorkshop::link.set(*this, *this);
    }
    float chosenGameSpeed() const override { return gams; }
    void SetGravity(float frc) override {
        calls.push_back("SetGravity " + std::to_string(frc));
        // Gravity arrives as a square root, so it is squared again and pointed down: the root of
        // 1.635 becomes -1.635 on y. Applying it lets a test check the physics world as well as
        // the log.
        scene()->system<PhysicsWorld>().setGravity({0, -frc * frc, 0});
    }
    bool editorActive() const override { return bld; }
    bool isPaused() const override { return paused; }
    void Clear() override { calls.push_back("Clear"); }
    void RestartMap() override { calls.push_back("RestartMap"); }
    void hideRatingPanel() override { calls.push_back("hideRatingPanel"); }
    void requestCommunityMapCount() override { calls.push_back("requestCommunityMapCount"); }
    void requestCommunityMap(int slot) override {
        calls.push_back("requestCommunityMap " + std::to_string(slot));
    }
    void showProblem(const std::string& text) override { calls.push_back("showProblem " + text); }
    // Text and parent are taken by value because a coroutine copies its parameters into its own
    // frame; a reference could dangle once the routine is suspended. The log entry is written when
    // the body starts to run, not when the routine is created.
    Routine LoadFromString(std::string text, bool, Ref<Entity> parent) override {
        calls.push_back("LoadFromString " + text);
        if (parent) scene()->createEntity("Block", parent.get());
        co_await nextFrame();
    }
    void ResetBuildToPlay() override { calls.push_back("ResetBuildToPlay"); }
    // Waits far longer than the test that starts it runs, so it can leave the running state there
    // only by being cancelled.
    Routine work() { co_await waitRealSeconds(100); }
    // Compares whole entries, so arguments have to be given in exactly the logged form.
    bool said(const std::string& call) const {
        for (auto& c : calls)
            if (c == call) return true;
        return false;
    }
};

class MapLinks : public MapFlowTest {
  protected:
    FakeControllers* fakes = nullptr;
    void buildWithFakes() {
        // The outer bracket spans the controllers and everything build() creates, so the links'
        // owner exists along with the Mapper when the scene is activated.
        scene().beginBuild();
        fakes = entity("Controllers")->add<FakeControllers>();
        build();
        scene().endBuild();
    }
};

TEST_F(MapLinks, StartAndPlayApplyThePauseMenusGameSpeedUnlessTheHudIsPaused) {
    buildWithFakes();
    startPlaying();
    EXPECT_FLOAT_EQ(scenesettings::SS->rate, 0.25f) << "gams 0.5 squared";
    EXPECT_TRUE(fakes->said("requestCommunityMapCount"));
    EXPECT_TRUE(fakes->said("hideRatingPanel"));
    mapper().MapViewer();
    fakes->gams = 0.7f;
    // With the HUD paused the new 0.7 must be ignored and the rate stays at 0.25. The same call
    // after the pause ends gives 0.7 x 0.7 = 0.49.
    fakes->paused = true;
    mapper().Play();
    EXPECT_FLOAT_EQ(scenesettings::SS->rate, 0.25f);
    mapper().MapViewer();
    fakes->paused = false;
    mapper().Play();
    EXPECT_NEAR(scenesettings::SS->rate, 0.49f, 1e-6f);
}

TEST_F(MapLinks, MapGravityGoesThroughThePauseMenuAsItsSquareRoot) {
    buildWithFakes();
    startPlaying();
    mapper().MapViewer();
    // Pack 1 starts with the moon map, whose gravity is 1.635. The text comparison works because
    // both sides format a float through std::to_string.
    mapper().SwitchPack(1);
    EXPECT_TRUE(fakes->said("SetGravity " + std::to_string(std::sqrt(1.635f))));
    EXPECT_NEAR(scene().system<PhysicsWorld>().gravity().y, -1.635f, 1e-5f);
}

TEST_F(MapLinks, PlayStopsTheRoutinesOfTheEditorAndTheWorkshopClient) {
    buildWithFakes();
    startPlaying();
    RoutineHandle job = fakes->startRoutine(fakes->work());
    mapper().MapViewer();
    mapper().Play();
    EXPECT_EQ(job.status(), RoutineStatus::Cancelled);
}

TEST_F(MapLinks, BackClearsTheEditorsObjectsBeforeTheKeptMapReturns) {
    buildWithFakes();
    startPlaying();
    mapper().MapViewer();
    mapper().Back();
    EXPECT_TRUE(fakes->said("Clear"));
}

TEST_F(MapLinks, RestartWhileAnEditorMapPlaysRestartsItInTheEditor) {
    buildWithFakes();
    startPlaying();
    mapper().BuildMod();
    // The fake does not react to BuildMod, so the test itself reports the editor as active before
    // asking for the restart.
    fakes->bld = true;
    mapper().RestartCurrentMap();
    frames(2);
    EXPECT_TRUE(fakes->said("RestartMap"));
    EXPECT_FALSE(mapper().cmap) << "no catalogue map is built over the editor's";
}

TEST_F(MapLinks, ACommunityMapTextIsRebuiltThroughTheEditor) {
    buildWithFakes();
    startPlaying();
    // A text in this field makes the restart go to the editor's loader instead of the catalogue.
    // The three frames leave room for the loader's own one-frame wait before ResetBuildToPlay is
    // called.
    mapper().randomMapString = "0|1|2|3|4";
    mapper().RestartCurrentMap();
    frames(3);
    EXPECT_TRUE(fakes->said("LoadFromString 0|1|2|3|4"));
    EXPECT_TRUE(fakes->said("ResetBuildToPlay"));
    ASSERT_TRUE(mapper().cmap);
    EXPECT_EQ(mapper().cmap->name(), "Map_by:");
    mapper().MapViewer();
    // Paging forward from the first map, Tower, leads to Wall, the second one in the pack.
    mapper().MapSwitch(true);
    EXPECT_TRUE(mapper().randomMapString.empty()) << "paging selects the catalogue again";
    ASSERT_TRUE(mapper().cmap);
    EXPECT_EQ(mapper().cmap->name(), "Wall");
}

TEST_F(MapLinks, ALinkReadsNullOnceItsControllerIsGone) {
    buildWithFakes();
    EXPECT_EQ(MapFlowPauseMenu::link.get(), fakes);
    scene().destroy(&fakes->entity());
    frames(1);
    EXPECT_EQ(MapFlowPauseMenu::link.get(), nullptr);
    // With the link empty, the game speed falls back to the settings record rather than to the
    // fake's field.
    EXPECT_FLOAT_EQ(Mapper::gams(), scenesettings::SS->getSliderRate()) << "the record's setting, 0.5";
}

} // namespace
} // namespace destruct::test
