// Settings that read as what they do: the real game rate and the gravity in m/s^2 beside their sliders,
// and the Moon bringing Moon gravity unless the player set the gravity by hand.
#include "game/desktop_fixture.h"

#include "platform/physics/physics_world.h"
#include "platform/scene/entity.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "ui/slider_readout.h"
#include "ui/widget_builder.h"

namespace destruct::test {
namespace {

TEST(SliderMeaning, RatesReadAsFractionsWhenTheyAreWholeOnes) {
    const std::pair<float, const char*> cases[] = {{1.0f / 16, "1/16"}, {0.25f, "1/4"},   {1, "1x"},
                                                   {0.36f, "0.36x"},    {2.25f, "2.25x"}, {0, "stopped"}};
    for (auto [rate, text] : cases)
        EXPECT_EQ(SliderReadout::rateText(rate), text) << rate;
}

class SettingsMeaning : public DesktopGame {
  protected:
    Entity* row(const char* name) { return ui::findNamed(scene().findByPath("Canvas/PauseMenuRoot"), name); }
    std::string readout(const char* name) {
        frames(1);
        return ui::findNamed(row(name), "Value")->get<Text>()->text;
    }
    Slider& slider(const char* name) { return *row(name)->getInChildren<Slider>(true); }
    float gravity() { return -scene().system<PhysicsWorld>().gravity().y; }
    void playEnvironment(int index) {
        Mapper::M->MapViewer();
        Mapper::M->SetTerrainTo(index);
        Mapper::M->Play();
    }
};

TEST_F(SettingsMeaning, SpeedAndGravityShowWhatTheyGiveAndTheMoonBringsItsGravityUnlessSetByHand) {
    untilMapBuilt();
    input().pressCancel(); // the pause menu, where the sliders are
    frames(1);
    slider("GameSpeed").setValueWithoutNotify(0.25f);
    EXPECT_EQ(readout("GameSpeed"), "0.25  1/16");
    slider("Gravity").setValueWithoutNotify(2);
    EXPECT_EQ(readout("Gravity"), "4 m/s^2");

    int moon = -1;
    for (size_t i = 0; i < Mapper::M->enviroments.size(); ++i)
        if (Mapper::M->enviroments[i].name == "Moon") moon = int(i);
    ASSERT_GE(moon, 0);
    input().pressCancel();
    frames(1);
    playEnvironment(moon);
    EXPECT_NEAR(gravity(), 1.62f, 1e-3f);
    playEnvironment(0);
    EXPECT_NEAR(gravity(), 9.81f, 1e-3f) << "back on the meadow, Earth's";

    slider("Gravity").setValue(1.5f); // the player's own choice, the menu closed again
    playEnvironment(moon);
    EXPECT_NEAR(gravity(), 2.25f, 1e-3f) << "gravity set by hand wins";
}

} // namespace
} // namespace destruct::test
