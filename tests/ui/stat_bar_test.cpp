// The statistics: the first frame-rate reading, the body counter off and on, and "FPShd" for both displays.
#include "ui/fps_shower.h"
#include "ui/menu_fixture.h"
#include "ui/stat_bar.h"

namespace destruct::test {
namespace {

// Checks the body counter and the two frame-rate displays by moving real time forward with
// simulateReal and reading the text on show. Real time is what counts here, so the readings go on
// while the open menu holds the game's clock at 0. Switching a display off stores its key, and
// switching it on removes the key again.
class StatBarTest : public MenuTest {
  protected:
    StatBar* bar() { return scene().findFirst<StatBar>(true); }
    FPSshower* shower() { return scene().findFirst<FPSshower>(true); }
    std::string text(const char* cell) { return named(cell)->find("Value")->get<Text>()->text; }
};

TEST_F(StatBarTest, TheFirstReadingAveragesOverTheWholeRunSoFar) {
    // The game has been running for 10 s when this scene starts: the clock carries over between scenes.
    clock().realtimeSinceStartup = 10;
    build();
    // One frame over a little more than ten seconds gives about 0.1, which the text shows as 0.
    EXPECT_NEAR(bar()->fps, 1 / 10.0, 0.002) << "one frame over the ten seconds since the start";
    EXPECT_EQ(text("Fps"), "0");
    EXPECT_NEAR(bar()->lastInterval, clock().realtimeSinceStartup, 1e-9);
    simulateReal(0.6);
    EXPECT_NEAR(std::stoi(text("Fps")), 60, 1) << "later readings cover half a second each";
}

TEST_F(StatBarTest, TurningTheBodyCounterOffAndOnEndsTheOldOneAndCountsAtOnce) {
    build();
    double t0 = clock().realtimeSinceStartup; // the first counter counted here and wakes a second later
    entity("Box", {0, 5, 0})->add<BoxCollider>()->entity().add<Rigidbody>();
    entity("Box", {3, 5, 0})->add<BoxCollider>()->entity().add<Rigidbody>();
    simulateReal(0.5);
    bar()->ResetRB(false);
    EXPECT_FALSE(named("Bodies")->activeSelf());
    EXPECT_TRUE(prefs().has(prefkey::kRBhd));
    bar()->ResetRB(true);
    EXPECT_TRUE(named("Bodies")->activeSelf());
    EXPECT_EQ(text("Bodies"), "2") << "the new counter counts at once";
    EXPECT_FALSE(prefs().has(prefkey::kRBhd));
    entity("Box", {6, 5, 0})->add<BoxCollider>()->entity().add<Rigidbody>();
    // The stop is set at t0 + 1.2, after the old counter's wake-up at t0 + 1 but before the new
    // one, started at about t0 + 0.5, counts again at about t0 + 1.5. Another 0.4 s passes that
    // point and the third body shows.
    simulateReal(t0 + 1.2 - clock().realtimeSinceStartup);
    EXPECT_EQ(text("Bodies"), "2") << "the old counter ended instead of counting at its wake-up";
    simulateReal(0.4);
    EXPECT_EQ(text("Bodies"), "3");
}

TEST_F(StatBarTest, TheStoredFlagHidesBothFrameRateDisplays) {
    prefs().setString(prefkey::kFPShd, "");
    build();
    press->Paus();
    simulateReal(1);
    EXPECT_FALSE(named("Fps")->activeSelf());
    EXPECT_FALSE(bar()->cntFPS);
    EXPECT_FALSE(widgetNamed<Toggle>("FpsSwitch")->isOn());
    EXPECT_FALSE(shower()->enabled());
    EXPECT_FALSE(shower()->fpsT->entity().activeSelf());
    EXPECT_EQ(shower()->frames, 0) << "a hidden display does not count";
    shower()->ResetMe(true);
    simulateReal(0.6);
    const std::string& shown = shower()->fpsT->text;
    // Searching backwards from position 0 can match only at the start of the text, so this tests
    // for the prefix, which substr(4) then skips.
    ASSERT_EQ(shown.rfind("FPS:", 0), 0u) << shown;
    EXPECT_NEAR(std::stoi(shown.substr(4)), 60, 1);
    EXPECT_FALSE(prefs().has(prefkey::kFPShd));
}

} // namespace
} // namespace destruct::test
