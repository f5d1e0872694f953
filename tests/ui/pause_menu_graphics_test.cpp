// The graphics page: entering custom from any level keeps the picture, the custom options edit level 6,
// a preset picked in the panel closes it, and the frame-rate cap falls back to the display's rate.
#include "ui/graphics_options.h"
#include "ui/menu_fixture.h"

namespace destruct::test {
namespace {

// Checks how the graphics page and its custom panel keep the menu's two level dropdowns and the
// engine's quality levels in step. SetUp builds the scene, pauses and opens the page, so a fixture
// test starts with the page on show. Picking custom fills that level from the active one and swaps
// the page for the panel; picking a preset in the panel swaps back. The levels are shared static
// data that some tests edit in place. The last test needs no menu and checks the conversion tables
// alone.
class GraphicsPageTest : public MenuTest {
  protected:
    void SetUp() override {
        build();
        press->Paus();
        menu->GraphicSettings();
    }
    Dropdown* drop(const char* name) { return widgetNamed<Dropdown>(name); }
    Dropdown* mainLevel() { return menu->drpdnQS.get(); }
    Dropdown* panelLevel() { return menu->drpdnQS2.get(); }
    void chooseCustom() {
        mainLevel()->press();
        ASSERT_TRUE(mainLevel()->select(QualitySettings::kCustomLevel));
    }
    // Custom keeps its own name when another level is copied into it, so two levels are compared
    // with the names cleared. The parameter is a copy, which leaves the level itself unchanged.
    static QualityLevel withoutName(QualityLevel q) {
        q.name.clear();
        return q;
    }
};

TEST_F(GraphicsPageTest, EnteringCustomFromAnyPresetLeavesThePictureUnchanged) {
    for (int level = 0; level < QualitySettings::kCustomLevel; ++level) {
        // The previous round ended inside the custom panel, so the menu is opened afresh before
        // the next preset is picked.
        menu->Pause();
        menu->GraphicSettings();
        mainLevel()->setValue(level);
        ASSERT_EQ(QualitySettings::qualityLevel(), level);
        // A copy is needed here, because current() means the custom level once custom is chosen.
        QualityLevel before = QualitySettings::current();
        chooseCustom();
        EXPECT_EQ(QualitySettings::qualityLevel(), QualitySettings::kCustomLevel) << level;
        EXPECT_EQ(withoutName(QualitySettings::current()), withoutName(before)) << "from level " << level;
        EXPECT_EQ(QualitySettings::current().name, "Custom");
        EXPECT_TRUE(menu->Prosettings->activeSelf());
        EXPECT_FALSE(menu->graph->activeSelf());
        EXPECT_FALSE(mainLevel()->isExpanded()) << "the list closes at once";
        EXPECT_EQ(panelLevel()->value(), QualitySettings::kCustomLevel);
    }
}

TEST_F(GraphicsPageTest, ThePanelShowsTheActiveLevelsOptions) {
    QualityLevel& q = QualitySettings::level(5);
    q.masterTextureLimit = 0;
    q.antiAliasing = 4;
    q.shadows = ShadowQuality::All;
    q.shadowResolution = ShadowResolution::VeryHigh;
    q.shadowDistance = 123.8f;
    q.asyncUploadTimeSlice = 7;
    mainLevel()->select(5);
    chooseCustom();
    // Texture options run against the limit: 0 halvings is the last option, 3, and option 1 gives
    // a limit of 2. Antialiasing option 2 stands for 4 samples.
    EXPECT_EQ(drop("Textures")->value(), 3);
    EXPECT_EQ(drop("AntiAliasing")->value(), 2);
    EXPECT_EQ(drop("Shadows")->value(), 4);
    EXPECT_FLOAT_EQ(widgetNamed<Slider>("UploadTime")->value(), 7);
    EXPECT_FLOAT_EQ(widgetNamed<Slider>("ShadowDistance")->value(), 123);
    // Entering custom cuts 123.8 to 123 in the level itself as well as on the slider, whereas the
    // slider rounds a value set on it, such as 35.6 to 36.
    EXPECT_FLOAT_EQ(QualitySettings::current().shadowDistance, 123) << "the distance is kept whole";
}

TEST_F(GraphicsPageTest, DisabledShadowsStayDisabledInCustom) {
    mainLevel()->select(0);
    ASSERT_EQ(QualitySettings::current().shadows, ShadowQuality::Disable);
    chooseCustom();
    EXPECT_EQ(drop("Shadows")->value(), 0);
    EXPECT_EQ(QualitySettings::current().shadows, ShadowQuality::Disable);
}

TEST_F(GraphicsPageTest, CustomOptionsEditTheCustomLevelOnly) {
    chooseCustom();
    // Taken by value, so that a stray write to preset 3 shows up in the comparison at the end.
    QualityLevel high = QualitySettings::level(3);
    drop("AntiAliasing")->select(3);
    drop("Textures")->select(1);
    drop("Shadows")->select(1);
    widgetNamed<Slider>("UploadTime")->setValue(11);
    widgetNamed<Slider>("ShadowDistance")->setValue(35.6f);
    const QualityLevel& custom = QualitySettings::level(QualitySettings::kCustomLevel);
    EXPECT_EQ(custom.antiAliasing, 8);
    EXPECT_EQ(custom.masterTextureLimit, 2);
    EXPECT_EQ(custom.shadows, ShadowQuality::HardOnly);
    EXPECT_EQ(custom.shadowResolution, ShadowResolution::Low);
    EXPECT_EQ(custom.shadowProjection, ShadowProjection::CloseFit);
    EXPECT_EQ(custom.shadowCascades, 0);
    EXPECT_EQ(custom.asyncUploadTimeSlice, 11);
    EXPECT_EQ(custom.shadowDistance, 36) << "the slider keeps whole metres";
    EXPECT_EQ(QualitySettings::level(3), high);
}

TEST_F(GraphicsPageTest, APresetChosenInThePanelClosesItAndSelectsTheSameOnThePage) {
    chooseCustom();
    panelLevel()->press();
    ASSERT_TRUE(panelLevel()->select(2));
    EXPECT_EQ(QualitySettings::qualityLevel(), 2);
    EXPECT_EQ(mainLevel()->value(), 2);
    EXPECT_FALSE(menu->Prosettings->activeSelf());
    EXPECT_TRUE(menu->graph->activeSelf());
    EXPECT_FALSE(panelLevel()->isExpanded());
}

TEST_F(GraphicsPageTest, TheGraphicsButtonTogglesThePageOrReturnsToCustom) {
    EXPECT_TRUE(menu->graph->activeSelf());
    EXPECT_FALSE(menu->game->activeSelf());
    menu->GraphicSettings();
    EXPECT_FALSE(menu->graph->activeSelf());
    menu->GraphicSettings();
    chooseCustom();
    // The engine's level changes without the dropdown, which still stands at custom. The button
    // therefore has to go by the menu's choice, and entering the panel again copies level 1 over
    // the earlier custom values.
    QualitySettings::setQualityLevel(1);
    menu->GameSettings();
    menu->GraphicSettings();
    EXPECT_TRUE(menu->Prosettings->activeSelf()) << "with custom chosen the button opens the panel";
    EXPECT_FALSE(menu->graph->activeSelf());
    EXPECT_EQ(QualitySettings::qualityLevel(), QualitySettings::kCustomLevel);
    EXPECT_EQ(withoutName(QualitySettings::current()), withoutName(QualitySettings::level(1)));
}

TEST_F(GraphicsPageTest, OpeningTheMenuShowsTheEnginesLevel) {
    QualitySettings::setQualityLevel(4);
    menu->Pause();
    EXPECT_EQ(mainLevel()->value(), 4);
    EXPECT_FALSE(menu->Prosettings->activeSelf());
    EXPECT_TRUE(menu->game->activeSelf());
}

TEST_F(GraphicsPageTest, WithoutTheCapTheGameRunsAtTheDisplaysRefreshRate) {
    // 90 differs from the cap of 60, so the two outcomes can't be confused.
    QualitySettings::setDisplayRefreshRate(90);
    menu->HightFPS(true);
    EXPECT_EQ(QualitySettings::targetFrameRate(), 60);
    EXPECT_TRUE(prefs().has(prefkey::kHightFPS));
    menu->HightFPS(false);
    EXPECT_EQ(QualitySettings::targetFrameRate(), 90);
    EXPECT_FALSE(prefs().has(prefkey::kHightFPS));
}

TEST(GraphicsOptions, TablesAndTheirInversesAgree) {
    for (int option = 0; option < graphics::kAAOptions; ++option)
        EXPECT_EQ(graphics::aaOption(graphics::aaSamples(option)), option);
    for (int option = 0; option < graphics::kTextureOptions; ++option)
        EXPECT_EQ(graphics::textureOption(graphics::textureHalvings(option)), option);
    for (int option = 0; option < graphics::kShadowOptions; ++option) {
        // A fresh level for each option keeps fields written by the previous one from helping
        // shadowOption find the answer.
        QualityLevel q;
        graphics::applyShadowOption(q, option);
        EXPECT_EQ(graphics::shadowOption(q), option);
    }
    EXPECT_EQ(graphics::aaSamples(9), 8) << "options beyond the table take its end";
    EXPECT_EQ(graphics::textureHalvings(-2), 3);
}

} // namespace
} // namespace destruct::test
