// The HUD: its pause switch against the speed slider, hide-all and its faded images, the item switches.
#include "platform/ui/image.h"
#include "ui/menu_fixture.h"

namespace destruct::test {
namespace {

// Checks the HUD on the full scene that build() assembles, using real taps for the switches and
// direct calls for the rest. Stored keys choose the starting state, so each test writes them
// before building. Results are read from three places: which entities are active, how opaque the
// HUD images are, and the clock's time scale, which the pause switch and the speed slider both
// control.
class HudTest : public MenuTest {
  protected:
    void buildInstant() {
        prefs().setString(prefkey::kInstantSpeedChange, "");
        build();
    }
    Slider* speedSlider() { return widgetNamed<Slider>("SpeedSlider"); }
};

TEST_F(HudTest, WhilePausedTheSliderMovesWithoutChangingTheSpeed) {
    prefs().setString(prefkey::kHUDgs, "");
    buildInstant();
    tap(named("PauseSwitch"));
    EXPECT_TRUE(hud->isPaused());
    EXPECT_EQ(clock().timeScale, 0);
    // The time scale is the square of the slider value: 1.1 gives 1.21 once the pause ends, and
    // 0.5 gives 0.25 at once.
    speedSlider()->setValue(1.1f);
    EXPECT_EQ(clock().timeScale, 0) << "the speed waits for the pause to end";
    tap(named("PauseSwitch"));
    EXPECT_FALSE(hud->isPaused());
    EXPECT_NEAR(clock().timeScale, 1.21f, 1e-5f);
    speedSlider()->setValue(0.5f);
    EXPECT_NEAR(clock().timeScale, 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(menu->gams, 0.5f) << "the menu keeps the HUD's choice";
}

TEST_F(HudTest, HidingTwiceRemembersTheFadedOpacity) {
    build();
    ASSERT_EQ(hud->hudimg.size(), 2u);
    Image* img = hud->hudimg[0].get();
    img->color.a = 0.8f;
    hud->HUDstat(false);
    EXPECT_NEAR(img->color.a, 0.08f, 1e-6f);
    for (auto& e : hud->hudhide)
        EXPECT_FALSE(e->activeSelf()) << e->name();
    // Each hide remembers the opacity it finds and cuts it to a tenth, so 0.8 goes to 0.08 and
    // then 0.008. One show returns to the last remembered value, 0.08.
    hud->HUDstat(false);
    EXPECT_NEAR(img->color.a, 0.008f, 1e-6f);
    hud->HUDstat(true);
    EXPECT_NEAR(img->color.a, 0.08f, 1e-6f) << "a tenth of the opacity before the first hide";
    EXPECT_TRUE(named("PauseSwitch")->activeSelf());
    EXPECT_TRUE(named("Stats")->activeSelf());
}

TEST_F(HudTest, ShowingEverythingKeepsItemsThePlayerSwitchedOff) {
    // The speed slider and restart button stay off unless their keys are stored, while the
    // crosshair is on unless this key is stored.
    prefs().setString(prefkey::kNoCrosshair, "");
    build();
    EXPECT_FALSE(named("SpeedSlider")->activeSelf());
    EXPECT_FALSE(named("RestartButton")->activeSelf());
    EXPECT_FALSE(named("Crosshair")->activeSelf());
    // Two taps flip the whole HUD and flip it back.
    tap(named("ShowHud"));
    tap(named("ShowHud"));
    EXPECT_TRUE(named("PauseSwitch")->activeSelf());
    EXPECT_FALSE(named("SpeedSlider")->activeSelf());
    EXPECT_FALSE(named("RestartButton")->activeSelf());
    EXPECT_FALSE(named("Crosshair")->activeSelf());
    hud->RestrartButton(true);
    hud->HUDstat(false);
    hud->ResertBuilderUI();
    EXPECT_TRUE(named("RestartButton")->activeSelf()) << "the editor's play shows it as stored";
}

TEST_F(HudTest, StoredItemsAreShownAtTheStartWithTheirSwitches) {
    prefs().setString(prefkey::kHUDgs, "");
    prefs().setString(prefkey::kRestartButton, "");
    build();
    EXPECT_TRUE(named("SpeedSlider")->activeSelf());
    EXPECT_TRUE(named("RestartButton")->activeSelf());
    EXPECT_TRUE(named("Crosshair")->activeSelf());
    EXPECT_TRUE(widgetNamed<Toggle>("HudSpeedSwitch")->isOn());
    EXPECT_TRUE(widgetNamed<Toggle>("RestartSwitch")->isOn());
    EXPECT_TRUE(widgetNamed<Toggle>("CrosshairSwitch")->isOn());
    EXPECT_EQ(menu->hudGS.get(), speedSlider()) << "the menu and the HUD share the speed slider";
}

} // namespace
} // namespace destruct::test
