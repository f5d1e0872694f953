// Community maps on the map flow: slot draws, the fallback requests, building under the "Map_by:" root,
// restarts, pausing mid-build and maps that build nothing.
#include "maps/map_flow_fixture.h"

#include "maps/map_links.h"

#include <string>
#include <vector>

namespace destruct::test {
namespace {

/// The editor and the workshop client as the map flow sees them, recording what was asked.
class FakeWorkshop : public Component, public MapFlowEditor, public MapFlowWorkshop {
    DESTRUCT_COMPONENT(FakeWorkshop)
  public:
    std::vector<std::string> calls;
    bool buildsNothing = false;
    int framesPerBuild = 1;

    void awake() override {
        // One object stands behind both links, so editor and workshop calls land in a single list
        // and tests can check their order across the two.
        MapFlowEditor::link.set(*this, *this);
        MapFlowWorkshop::link.set(*this, *this);
    }
    void Clear() override {}
    void RestartMap() override {}
    Routine LoadFromString(std::string text, bool, Ref<Entity> parent) override {
        // The block is created before the first wait, so a build stopped halfway already has one
        // child. With buildsNothing set the root stays empty, though the build still takes its
        // frames.
        calls.push_back("build " + text);
        if (parent && !buildsNothing) scene()->createEntity("Block", parent.get());
        for (int i = 0; i < framesPerBuild; ++i)
            co_await nextFrame();
    }
    void ResetBuildToPlay() override { calls.push_back("toPlay"); }
    void hideRatingPanel() override { calls.push_back("hideRating"); }
    void requestCommunityMapCount() override { calls.push_back("count"); }
    void requestCommunityMap(int slot) override { calls.push_back("map " + std::to_string(slot)); }
    void showProblem(const std::string& text) override { calls.push_back("problem " + text); }
    /// The requests for maps, in order, and forgets every call.
    std::vector<std::string> takeRequests() {
        std::vector<std::string> out;
        // rfind from position 0 is a prefix test, so "map 1" is kept, while "build ..." and
        // "toPlay" are dropped.
        for (auto& c : calls)
            if (c.rfind("map ", 0) == 0 || c == "count") out.push_back(c);
        calls.clear();
        return out;
    }
};

class CommunityMaps : public MapFlowTest {
  protected:
    FakeWorkshop* ws = nullptr;
    // The fake is added ahead of build() within the same scene build. Calls recorded while play
    // starts are cleared, so each test sees only what it caused itself.
    void SetUp() override {
        scene().beginBuild();
        ws = entity("Workshop")->add<FakeWorkshop>();
        build();
        scene().endBuild();
        startPlaying();
        ws->calls.clear();
    }
    using Requests = std::vector<std::string>;
};

TEST_F(CommunityMaps, WithOneMapEveryDrawIsSlotOne) {
    mapper().MaxRandomValue(1);
    EXPECT_EQ(mapper().randMapid, 1);
    mapper().RandomMap();
    EXPECT_EQ(ws->takeRequests(), (Requests{"map 1"}));
    // The second pass begins with lastRandom already at 1, so no different slot exists to draw.
    // The draw must give up and keep 1 instead of looping forever.
    for (int i = 0; i < 2; ++i) {
        mapper().LoadedMap("0/0/0/0/0/0/0/0/100|", "Ann");
        EXPECT_EQ(mapper().randMapid, 1) << "the re-draws end after five more";
        EXPECT_EQ(mapper().lastRandom, 1);
    }
    mapper().RandomMap();
    EXPECT_EQ(ws->takeRequests(), (Requests{"map 1"}));
}

TEST_F(CommunityMaps, NoSlotDrawnYetAsksForTheCountInstead) {
    // -1 stands for no slot drawn, and RandomMap then asks for the count and not for a map.
    mapper().randMapid = -1;
    mapper().RandomMap();
    EXPECT_EQ(ws->takeRequests(), (Requests{"count"}));
    mapper().SetStartValue(7);
    mapper().RandomMap();
    EXPECT_EQ(ws->takeRequests(), (Requests{"map 7"}));
}

// Half of 40 is slot 20. Half of 0 or 1 would come to slot 0, so those cases ask for slot 1 twice.
TEST_F(CommunityMaps, FailingRepliesFallBackToTheMiddleSlotThenSlotOneThenStop) {
    struct Case {
        int maxMaps;
        Requests expected;
    } cases[] = {
        {0, {"map 1", "map 1"}},
        {1, {"map 1", "map 1"}},
        {40, {"map 20", "map 1"}},
    };
    for (const Case& c : cases) {
        // The count of tries carries over between replies, so each case must start from 0.
        mapper().tries = 0;
        mapper().maxMaps = c.maxMaps;
        // Three failures give only two requests: the third still raises tries to 3 but asks for
        // nothing, which ends the chain.
        for (int i = 0; i < 3; ++i)
            mapper().NoMapsAvailable();
        EXPECT_EQ(ws->takeRequests(), c.expected) << "maxMaps " << c.maxMaps;
        EXPECT_EQ(mapper().tries, 3);
    }
    mapper().LoadedMap("0/0/0/0/0/0/0/0/100|", "Ann");
    frames(3);
    EXPECT_EQ(mapper().tries, 0) << "a build resets the fallbacks";
}

TEST_F(CommunityMaps, AReceivedMapIsBuiltUnderItsOwnersRootAndRebuiltOnRestart) {
    mapper().maxMaps = 40;
    const std::string text = "0/0/0/0/0/0/0/0/100|%0/98";
    mapper().LoadedMap(text, "Ann");
    frames(3);
    ASSERT_TRUE(mapper().cmap);
    EXPECT_EQ(mapper().cmap->name(), "Map_by:Ann");
    EXPECT_EQ(mapper().cmap->transform().position(), (Vec3{0, 10, 0}));
    EXPECT_EQ(mapper().randomMapString, text);
    // The whole list is compared, so this also proves that the build comes before the turn to play
    // and that nothing else was called.
    EXPECT_EQ(ws->calls, (Requests{"build " + text, "toPlay"}));
    ws->calls.clear();
    mapper().RestartCurrentMap();
    frames(4);
    EXPECT_EQ(ws->calls, (Requests{"build " + text, "toPlay"}));
    ASSERT_TRUE(mapper().cmap);
    EXPECT_EQ(mapper().cmap->name(), "Map_by:Ann");
    // The viewer has to build from the kept text, as the catalogue selection would carry another
    // name.
    mapper().MapViewer();
    frames(3);
    ASSERT_TRUE(mapper().cmap);
    EXPECT_EQ(mapper().cmap->name(), "Map_by:Ann") << "the viewer shows the community map again";
}

// Tests the length limits: "0/0/" has four characters and starts no build, while "0/0/1" has five
// and is built without being stored in randomMapString. A restart therefore has no community text
// to use.
TEST_F(CommunityMaps, AFiveCharacterTextIsBuiltOnceButNotKeptAsTheCurrentMap) {
    ASSERT_TRUE(mapper().cmap);
    // The name is copied now because the entity is replaced by the community map before the
    // comparison.
    const std::string catalogueMap = mapper().cmap->name();
    mapper().LoadedMap("0/0/", "Ann");
    frames(2);
    EXPECT_TRUE(ws->calls.empty()) << "four characters are ignored";
    mapper().LoadedMap("0/0/1", "Ann");
    frames(3);
    ASSERT_TRUE(mapper().cmap);
    EXPECT_EQ(mapper().cmap->name(), "Map_by:Ann");
    mapper().RestartCurrentMap();
    frames(4);
    ASSERT_TRUE(mapper().cmap);
    EXPECT_EQ(mapper().cmap->name(), catalogueMap) << "a restart rebuilds the catalogue selection";
    EXPECT_TRUE(mapper().randomMapString.empty());
}

TEST_F(CommunityMaps, PausingStopsTheBuildAndLeavesThePartlyBuiltMap) {
    ws->framesPerBuild = 100;
    mapper().LoadedMap("0/0/0/0/0/0/0/0/100|", "Ann");
    frames(3);
    mapper().PausePress();
    // 150 frames exceed the 100 the build needs, so a build still running would have finished and
    // recorded "toPlay".
    frames(150);
    ASSERT_TRUE(mapper().cmap);
    // The single child is the block made before the build's first wait.
    EXPECT_EQ(mapper().cmap->transform().childCount(), 1u);
    EXPECT_EQ(ws->calls, (Requests{"build 0/0/0/0/0/0/0/0/100|"})) << "never turned to play";
}

TEST_F(CommunityMaps, AMapThatBuildsNothingIsDroppedWithAMessageAndTheNextIsAsked) {
    ws->buildsNothing = true;
    // With one map available the next draw can only be slot 1, which makes the request at the end
    // predictable.
    mapper().maxMaps = 1;
    mapper().LoadedMap("9/9/9/9/9/9|", "Bob");
    frames(3);
    EXPECT_FALSE(mapper().cmap);
    EXPECT_TRUE(mapper().randomMapString.empty());
    bool told = false;
    // The message is looked for before takeRequests(), which clears the whole list of calls.
    for (auto& c : ws->calls)
        told = told || c == "problem Map could not be built";
    EXPECT_TRUE(told);
    EXPECT_EQ(ws->takeRequests(), (Requests{"map 1"}));
}

} // namespace
} // namespace destruct::test
