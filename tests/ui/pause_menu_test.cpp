// The pause menu: opening and closing, the values written on closing, the clamps, gravity, debris,
// scatter, the stick variants, every switch's presence flag, the back key and the confirmations.
#include "ui/menu_fixture.h"

#include "controls/look_rotator.h"
#include "controls/mouse_look_rotator.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/input/open_url.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/option_selector.h"
#include "ui/pause_menu_editor.h"
#include "weapons/slite.h"

#include <cmath>
#include <functional>

namespace destruct::test {
namespace {

// Drives the real menu through the objects the fixture builds and then reads the effects from the
// clock, the physics world, the widgets and the store. Most tests build the scene, open the menu
// through press, move a widget or call a handler, and close again, because some values take effect
// at once and others wait for the closing. Keys that the start-up pass should find have to be
// stored before build(), while static settings can be changed after it. PauseMenuSwitches adds a
// table-driven check on top.
class PauseMenuTest : public MenuTest {
  protected:
    /// Speed changes apply at once, so closing the menu gives a time scale that can be read straight away.
    void buildInstant() {
        // Has to come before build(), whose one frame runs the start-up pass that turns stored
        // keys into settings. The value is empty because the key's presence is what counts.
        prefs().setString(prefkey::kInstantSpeedChange, "");
        build();
    }
    void open() { press->Paus(); }
    void close() { press->Cont(); }
    float timeScale() { return clock().timeScale; }
    Vec3 gravity() { return scene().system<PhysicsWorld>().gravity(); }
};

// Speeds are handled as the square root of the time scale: 0.6 set here shows as 0.6 in gams and
// on the slider, and comes back on closing as 0.6 * 0.6 = 0.36 in both the clock and
// settings->rate.
TEST_F(PauseMenuTest, OpeningAndClosingKeepsTheSpeedAndWritesTheClosingValues) {
    buildInstant();
    settings->SetSpeed(0.6f);
    settings->type = 3;
    scenesettings::explosion = 0;
    scenesettings::sens = 2.5f;
    scenesettings::Scat = 4;
    scenesettings::FOV = 75;
    camera->fieldOfView = 40; // a zoom the menu takes back

    open();
    EXPECT_TRUE(menuEntity()->activeSelf());
    EXPECT_EQ(timeScale(), 0) << "the open menu stops time";
    EXPECT_NEAR(menu->gams, 0.6f, 1e-5f);
    EXPECT_NEAR(widgetNamed<Slider>("GameSpeed")->value(), 0.6f, 1e-5f);
    EXPECT_FLOAT_EQ(widgetNamed<Slider>("FieldOfView")->value(), 75) << "the record's field of view";
    EXPECT_FLOAT_EQ(camera->fieldOfView, 75) << "and the camera gets the player's field of view back";
    // Removing the keys while the menu is open means that whatever is found after close() was
    // written by the closing itself. The reads below fall back to -9, which matches none of the
    // expected values, so a missing key fails the test.
    for (const char* key :
         {prefkey::kType, prefkey::kExplosion, prefkey::kSens, prefkey::kFOV, prefkey::kScat})
        prefs().remove(key);
    close();

    EXPECT_FALSE(menuEntity()->activeSelf());
    EXPECT_NEAR(timeScale(), 0.36f, 1e-5f) << "closing gives the speed back as it was";
    EXPECT_NEAR(settings->rate, 0.36f, 1e-5f);
    EXPECT_EQ(prefs().getInt(prefkey::kType, -9), 3);
    EXPECT_EQ(prefs().getInt(prefkey::kExplosion, -9), 0);
    EXPECT_FLOAT_EQ(prefs().getFloat(prefkey::kSens, -9), 2.5f);
    EXPECT_FLOAT_EQ(prefs().getFloat(prefkey::kFOV, -9), 75);
    EXPECT_FLOAT_EQ(prefs().getFloat(prefkey::kScat, -9), 4);
}

// Moving the slider changes gams but leaves the clock at 0. Closing then applies the square, 1.2 *
// 1.2 = 1.44, and the HUD's own slider gets the unsquared 1.2.
TEST_F(PauseMenuTest, TheChosenSpeedAppliesOnlyWhenTheMenuCloses) {
    buildInstant();
    open();
    widgetNamed<Slider>("GameSpeed")->setValue(1.2f);
    EXPECT_EQ(timeScale(), 0);
    EXPECT_FLOAT_EQ(menu->gams, 1.2f);
    close();
    EXPECT_NEAR(timeScale(), 1.44f, 1e-5f);
    EXPECT_FLOAT_EQ(widgetNamed<Slider>("SpeedSlider")->value(), 1.2f) << "the HUD's slider follows";
}

// The pieces stand in a grid of six by five, one unit apart, since i / 6 is a whole-number
// division. Moving the slider stores the new limit and sets maxDebris at once, but the trimming
// waits for close(). It keeps the first ten registered and marks the later twenty, so piece 9
// stays and piece 10 goes.
TEST_F(PauseMenuTest, ALoweredDebrisLimitTrimsTheSurplusWhenTheMenuCloses) {
    build();
    std::vector<Entity*> pieces;
    for (int i = 0; i < 30; ++i)
        pieces.push_back(fragment({float(i % 6), 5, float(i / 6)}));
    // The trimming works on this list, so the test stops here if the fragments did not register
    // themselves.
    ASSERT_EQ(settings->debrisList.size(), 30u);
    open();
    widgetNamed<Slider>("DebrisLimit")->setValue(10);
    EXPECT_EQ(settings->maxDebris, 10);
    EXPECT_EQ(prefs().getInt(prefkey::kDebrisLimit), 10);
    for (Entity* p : pieces)
        EXPECT_FALSE(p->destroying()) << "nothing goes before the menu closes";
    close();
    EXPECT_EQ(settings->debrisList.size(), 10u);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(pieces[size_t(i)]->destroying(), i >= 10) << i;
}

TEST_F(PauseMenuTest, WithTheHudPauseOnClosingTheMenuLeavesTimeStopped) {
    buildInstant();
    hud->PauseTime(true);
    open();
    widgetNamed<Slider>("GameSpeed")->setValue(0.8f);
    close();
    EXPECT_EQ(timeScale(), 0);
    EXPECT_TRUE(hud->isPaused());
    hud->PauseTime(false);
    EXPECT_NEAR(timeScale(), 0.64f, 1e-5f) << "the pause ends at the chosen speed";
}

// Calls the handlers directly, so a slider's own range cannot cut the value first. Fractions are
// dropped rather than rounded (2.7 gives 2, 123.9 gives 123), DebriesAmount keeps -1 to 5 and
// DebrisLimit keeps 0 to 10000. The stored number must equal the one in the settings.
TEST_F(PauseMenuTest, ValueHandlersCutAndClampAndStoreWhatTheyKeep) {
    build();
    struct Case {
        bool limit; ///< DebrisLimit, else DebriesAmount
        float given;
        int kept;
    };
    const Case cases[] = {
        {false, 7.9f, 5},     {false, -3, -1}, {false, 2.7f, 2},
        {true, 20000, 10000}, {true, -4, 0},   {true, 123.9f, 123},
    };
    for (const Case& c : cases) {
        if (c.limit)
            menu->DebrisLimit(c.given);
        else
            menu->DebriesAmount(c.given);
        const char* key = c.limit ? prefkey::kDebrisLimit : prefkey::kType;
        EXPECT_EQ(prefs().getInt(key, -99), c.kept) << key << " " << c.given;
        EXPECT_EQ(c.limit ? settings->maxDebris : settings->type, c.kept) << key << " " << c.given;
    }
    // Relies on the last row of the table having left the limit at 123. NAN fails every ordered
    // comparison, so a plain range check may not catch it.
    menu->DebrisLimit(NAN);
    EXPECT_EQ(settings->maxDebris, 123) << "a value that is not a number is ignored";
}

// Works in both directions: the presets and SetGravity move the slider, and the slider moves
// gravity. The slider's value is squared and pointed down, so 2 gives -4 and 1.5 gives -2.25.
// DefaultGravity(false) gives a sixth of 9.81, which is 1.635, and the slider then shows its root,
// about 1.2787.
TEST_F(PauseMenuTest, GravityFromTheSliderThePresetsAndTheMaps) {
    build();
    Slider* slider = widgetNamed<Slider>("Gravity");
    menu->DefaultGravity(false);
    EXPECT_NEAR(gravity().y, -1.635f, 1e-5f);
    EXPECT_NEAR(slider->value(), 1.2787f, 1e-4f);
    menu->DefaultGravity(true);
    EXPECT_NEAR(gravity().y, -9.81f, 1e-5f);
    EXPECT_NEAR(slider->value(), std::sqrt(9.81f), 1e-4f);
    menu->SetGravity(2);
    EXPECT_NEAR(gravity().y, -4, 1e-5f);
    EXPECT_FLOAT_EQ(slider->value(), 2);
    slider->setValue(1.5f);
    EXPECT_NEAR(gravity().y, -2.25f, 1e-5f) << "the slider holds the square root of the strength";
    EXPECT_EQ(gravity().x, 0);
    EXPECT_EQ(gravity().z, 0);
}

// Of the five pieces the half clearing takes numbers 0, 2 and 4, so an odd count loses the larger
// half. The full clearing afterwards takes 1 and 3.
TEST_F(PauseMenuTest, ClearingHalfTheDebrisTakesEverySecondFoundPiece) {
    build();
    std::vector<Entity*> pieces;
    for (int i = 0; i < 5; ++i)
        pieces.push_back(fragment({float(i), 5, 0}));
    menu->ClearDebr(false);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pieces[size_t(i)]->destroying(), i % 2 == 0) << i;
    // Lets the pieces marked by the first clearing go before the second one looks for what is
    // left.
    frames(1);
    menu->ClearDebr(true);
    for (int i = 1; i < 5; i += 2)
        EXPECT_TRUE(pieces[size_t(i)]->destroying()) << i;
    EXPECT_TRUE(settings->debrisList.empty()) << "demolished pieces leave the budget";
}

// Both the 7 in the store and the 10 that the fixture puts in Scat must give way to 0 at the
// start. The fallback of -1 tells a written 0 from a missing key.
TEST_F(PauseMenuTest, EverySceneStartsWithoutScatterAndTheLauncherFollowsTheSlider) {
    prefs().setFloat(prefkey::kScat, 7);
    build();
    EXPECT_EQ(scenesettings::Scat, 0);
    EXPECT_EQ(prefs().getFloat(prefkey::kScat, -1), 0);
    EXPECT_EQ(widgetNamed<Slider>("Scatter")->value(), 0);
    Entity* gun = entity("Launcher", {}, &camera->entity());
    auto* launcher = gun->add<SLite>();
    // The launcher is made after build(), so the menu has to be pointed at it by hand before the
    // slider can pass its value on.
    menu->gun.reset(gun);
    widgetNamed<Slider>("Scatter")->setValue(12);
    EXPECT_FLOAT_EQ(launcher->scat, 12);
    EXPECT_FLOAT_EQ(prefs().getFloat(prefkey::kScat), 12);
}

// One number selects three things together: which stick variant is active, the joystick's mode and
// the selector's index. Here 2 means the third variant and Dynamic.
TEST_F(PauseMenuTest, TheStickVariantAndModeComeBackAsLastChosen) {
    prefs().setInt(prefkey::kJostType, 2);
    build();
    ASSERT_EQ(menu->jostickVarious.size(), 3u);
    // Reads the active flags afresh on each call, one per variant in list order, so a comparison
    // also catches two variants shown together.
    auto shownVariants = [&] {
        std::vector<bool> shown;
        for (auto& v : menu->jostickVarious)
            shown.push_back(v->activeSelf());
        return shown;
    };
    EXPECT_EQ(shownVariants(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(menu->jostick->mode(), JoystickType::Dynamic);
    EXPECT_EQ(widgetNamed<OptionSelector>("StickMode")->index(), 2);
    // With three variants the valid numbers are 0 to 2, so 3 and -1 lie just past each end.
    // Neither may hide the current variant.
    menu->SetJostType(3);
    menu->SetJostType(-1);
    EXPECT_EQ(shownVariants(), (std::vector<bool>{false, false, true}))
        << "numbers outside the list are ignored";
    open();
    // Stepping on from the last index, 2, wraps round to 0, which brings back the first variant
    // and Fixed and is stored at once.
    widgetNamed<OptionSelector>("StickMode")->next();
    EXPECT_EQ(shownVariants(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(menu->jostick->mode(), JoystickType::Fixed);
    EXPECT_EQ(prefs().getInt(prefkey::kJostType, -1), 0);
}

// One row for a switch that is stored as the presence or absence of a key. In the rows below the
// starting state is the one that goes with a missing key, so an empty store gives the defaults.
struct SwitchCase {
    const char* toggle;
    const char* key;
    // False for keys that record the off side. Smoke, for instance, starts on without its key, the
    // first press turns it off and writes the key, and the second turns it on and removes the key.
    bool keyMeansOn;
    bool onAtFirst;
    std::function<bool(MenuTest&)> applied; ///< whether the "on" side is in effect
};

class PauseMenuSwitches : public PauseMenuTest {
  protected:
    // Presses each switch twice, which covers both directions and leaves it as it began, so the
    // rows do not affect each other. No frame runs between the press and the checks, so the
    // widget, the store and the effect must agree immediately.
    void check(const std::vector<SwitchCase>& cases) {
        for (const SwitchCase& c : cases) {
            Toggle* t = widgetNamed<Toggle>(c.toggle);
            // A failed ASSERT returns from check() only, so the remaining rows are skipped while
            // the calling test goes on.
            ASSERT_TRUE(t) << c.toggle;
            EXPECT_EQ(t->isOn(), c.onAtFirst) << c.toggle;
            for (int flip = 0; flip < 2; ++flip) {
                t->press();
                bool on = t->isOn();
                EXPECT_EQ(on, c.onAtFirst == (flip == 1)) << c.toggle;
                EXPECT_EQ(prefs().has(c.key), on == c.keyMeansOn) << c.toggle << " flip " << flip;
                // A key that is present must hold the empty string. The fallback "x" keeps a
                // failed read from passing as one.
                if (prefs().has(c.key)) {
                    EXPECT_EQ(prefs().getString(c.key, "x"), "") << c.toggle;
                }
                EXPECT_EQ(c.applied(*this), on) << c.toggle << " flip " << flip;
            }
        }
    }
};

TEST_F(PauseMenuSwitches, GameSwitchesWriteTheirPresenceFlagsAtOnce) {
    build();
    open();
    // The argument goes unused: the settings are looked up through SS each time, so the predicates
    // see the state after the latest press.
    auto ss = [](MenuTest&) -> scenesettings& { return *scenesettings::SS; };
    check({
        {"VisualExplosions", prefkey::kNoVisExpl, false, true,
         [](MenuTest&) { return scenesettings::explosion == 1; }},
        {"CollisionDamage", prefkey::kColDamage, true, false, [ss](MenuTest& t) { return ss(t).ProDest; }},
        {"ExplosionLight", prefkey::kNoLight, false, true, [ss](MenuTest& t) { return ss(t).Light; }},
        {"AdditionalDebris", prefkey::kNoAddDeb, false, true,
         [ss](MenuTest& t) { return ss(t).AdditionDebs; }},
        {"Smoke", prefkey::kNoSmoke, false, true, [ss](MenuTest& t) { return ss(t).Smoke; }},
        {"Sticking", prefkey::kNoVelcro, false, true, [ss](MenuTest& t) { return ss(t).velcro; }},
        {"InstantSpeed", prefkey::kInstantSpeedChange, true, false,
         [ss](MenuTest& t) { return ss(t).forceTimeChange; }},
        {"Interpolation", prefkey::kNoInterpolation, false, true,
         [ss](MenuTest& t) { return ss(t).interpolation; }},
    });
}

TEST_F(PauseMenuSwitches, HudAndStatisticsSwitchesShowTheirItemsAndPersist) {
    build();
    open();
    // Captures just the name and looks the HUD item up at every call. It reads the item's own
    // active flag, whatever its parents' state.
    auto shown = [](const char* name) { return [name](MenuTest& t) { return t.named(name)->activeSelf(); }; };
    check({
        {"HudSpeedSwitch", prefkey::kHUDgs, true, false, shown("SpeedSlider")},
        {"CrosshairSwitch", prefkey::kNoCrosshair, false, true, shown("Crosshair")},
        {"RestartSwitch", prefkey::kRestartButton, true, false, shown("RestartButton")},
        {"FpsSwitch", prefkey::kFPShd, false, true, shown("Fps")},
        {"BodiesSwitch", prefkey::kRBhd, false, true, shown("Bodies")},
    });
}

TEST_F(PauseMenuSwitches, DisplaySwitchesTurnTheEffectsAndTheCap) {
    // A refresh rate other than 60 makes the capped rate of 60 distinct from the display's own
    // rate, so the off side of FrameRateCap can be told apart.
    QualitySettings::setDisplayRefreshRate(75);
    build();
    open();
    menu->GraphicSettings();
    // Takes a pointer to member to name the effect, so one helper serves three rows and reads the
    // entity from the current menu at each call.
    auto active = [](Ref<Entity> PauseMenu::*effect) {
        return [effect](MenuTest&) { return (PauseMenu::PM.get()->*effect)->activeSelf(); };
    };
    check({
        {"AmbientOcclusion", prefkey::kAO, true, false, active(&PauseMenu::ambientOcclusion)},
        {"Vignette", prefkey::kNoVignette, false, true, active(&PauseMenu::vignette)},
        {"Blur", prefkey::kBlur, true, false, active(&PauseMenu::blurEffect)},
        {"FrameRateCap", prefkey::kHightFPS, true, false,
         [](MenuTest&) { return QualitySettings::targetFrameRate() == 60; }},
    });
}

TEST_F(PauseMenuTest, StoredSwitchesComeBackAtTheStart) {
    // Each of these keys selects the side opposite to the default, so a start-up pass that skipped
    // one would leave its default in place and fail below.
    for (const char* key : {prefkey::kNoVisExpl, prefkey::kColDamage, prefkey::kNoSmoke, prefkey::kNoVelcro,
                            prefkey::kNoInterpolation, prefkey::kAO, prefkey::kNoVignette})
        prefs().setString(key, "");
    prefs().setInt(prefkey::kType, 4);
    prefs().setFloat(prefkey::kFDT, 1.7f);
    prefs().setInt(prefkey::kExplosionPack, 1);
    build();
    EXPECT_EQ(scenesettings::explosion, 0);
    EXPECT_TRUE(settings->ProDest);
    EXPECT_FALSE(settings->Smoke);
    EXPECT_FALSE(settings->velcro);
    EXPECT_FALSE(settings->interpolation);
    EXPECT_TRUE(menu->ambientOcclusion->activeSelf());
    EXPECT_FALSE(menu->vignette->activeSelf());
    EXPECT_FALSE(widgetNamed<Toggle>("Smoke")->isOn());
    EXPECT_TRUE(widgetNamed<Toggle>("AmbientOcclusion")->isOn());
    EXPECT_FLOAT_EQ(widgetNamed<Slider>("DebrisDetail")->value(), 4);
    EXPECT_FLOAT_EQ(scenesettings::FDT, 1.7f);
    EXPECT_FLOAT_EQ(widgetNamed<Slider>("PhysicsQuality")->value(), 1.7f);
    EXPECT_EQ(settings->explosionPack, 1);
    EXPECT_EQ(widgetNamed<OptionSelector>("ExplosionEffects")->index(), 1);
    // No limit was stored, so this is the default of 200, which must reach both the slider and
    // maxDebris.
    EXPECT_FLOAT_EQ(widgetNamed<Slider>("DebrisLimit")->value(), 200);
    EXPECT_EQ(settings->maxDebris, 200);
}

TEST_F(PauseMenuTest, InterpolationReachesEveryBodyIncludingHiddenOnes) {
    build();
    Rigidbody* shown = entity("Box")->add<Rigidbody>();
    Entity* hidden = entity("Kept");
    Rigidbody* kept = hidden->add<Rigidbody>();
    // A lookup restricted to active entities would miss this body, and it would come back later
    // with the old interpolation.
    hidden->setActive(false);
    menu->InterpolationToggle(false);
    EXPECT_EQ(shown->interpolation, Rigidbody::kNoInterpolation);
    EXPECT_EQ(kept->interpolation, Rigidbody::kNoInterpolation);
    menu->InterpolationToggle(true);
    EXPECT_EQ(shown->interpolation, Rigidbody::kInterpolate);
    EXPECT_EQ(kept->interpolation, Rigidbody::kInterpolate);
}

// pressCancel() is acted on in the following frame, hence the frames(1) after each one. The paused
// flag belongs to the back key, not to the menu: the HUD's button opens the menu and leaves the
// flag false, so the next back press sets the two in step and the one after it closes.
TEST_F(PauseMenuTest, TheBackKeyOpensAndClosesAndTheMenuButtonNeedsTwoPresses) {
    build();
    Input::of(scene()).pressCancel();
    frames(1);
    EXPECT_TRUE(menuEntity()->activeSelf());
    EXPECT_TRUE(press->paused);
    EXPECT_EQ(clock().timeScale, 0);
    Input::of(scene()).pressCancel();
    frames(1);
    EXPECT_FALSE(menuEntity()->activeSelf());
    EXPECT_FALSE(press->paused);

    tap(named("MenuButton"));
    EXPECT_TRUE(menuEntity()->activeSelf()) << "the HUD's menu button opens it";
    EXPECT_FALSE(press->paused);
    Input::of(scene()).pressCancel();
    frames(1);
    EXPECT_TRUE(menuEntity()->activeSelf()) << "the first back press only takes the menu over";
    Input::of(scene()).pressCancel();
    frames(1);
    EXPECT_FALSE(menuEntity()->activeSelf());

    // Opens with the back key, so paused is true when Continue is tapped. Were the flag left set,
    // the next back press would count as a closing instead of opening the menu.
    Input::of(scene()).pressCancel();
    frames(1);
    tap(named("Continue"));
    EXPECT_FALSE(menuEntity()->activeSelf());
    EXPECT_FALSE(press->paused) << "the continue button clears the back key's state";
}

// Uses real taps because the question blocks the widgets under it, which calling the handlers
// directly would bypass. The same tap on MainMenu is swallowed while the quit question is up and
// gets through once No has answered it.
TEST_F(PauseMenuTest, ConfirmationsShowOneAtATime) {
    build();
    open();
    Entity* quit = named("QuitConfirm");
    Entity* leave = named("MenuConfirm");
    tap(named("Quit"));
    EXPECT_TRUE(quit->activeSelf());
    EXPECT_FALSE(leave->activeSelf());
    tap(named("MainMenu"));
    EXPECT_TRUE(quit->activeSelf()) << "the question takes every click until it is answered";
    EXPECT_FALSE(leave->activeSelf());
    tap(quit->find("No"));
    tap(named("MainMenu"));
    EXPECT_FALSE(quit->activeSelf());
    EXPECT_TRUE(leave->activeSelf());
    EXPECT_EQ(clock().timeScale, 0) << "the question is asked over the stopped game";
    tap(leave->find("No"));
    EXPECT_FALSE(quit->activeSelf());
    EXPECT_FALSE(leave->activeSelf());
    EXPECT_EQ(clock().timeScale, 0) << "No leaves the menu open and time stopped";
}

// Stands in for the level editor: it counts the calls to BuildStart and reports that nothing is
// being placed.
class RecordingEditor : public Component, public PauseMenuEditor {
    DESTRUCT_COMPONENT(RecordingEditor)
  public:
    int builds = 0;
    void BuildStart() override { ++builds; }
    bool placing() const override { return false; }
};

TEST_F(PauseMenuTest, MapsInTheEditorGoesBackToBuildingAtTheRotationItOpenedWith) {
    build();
    auto* editor = entity("Editor")->add<RecordingEditor>();
    // The same object is passed twice because it is both the component and the editor interface.
    // The link is static and would outlast this scene, so the test clears it at the end.
    PauseMenuEditor::link.set(*editor, *editor);
    menu->bld = true;
    Quat before = Quat::euler(10, 40, 0);
    player->transform().setRotation(before);
    open();
    // Turns the player while the menu is open, so the rotation found after Maps() can only match
    // if the one from the opening was remembered.
    player->transform().setRotation(Quat::euler(0, 90, 0));
    menu->Maps();
    EXPECT_EQ(editor->builds, 1);
    EXPECT_FALSE(menuEntity()->activeSelf());
    Quat after = player->transform().rotation();
    // A quaternion and its negative describe the same rotation, so the test compares the absolute
    // value of their dot product, which is 1 for equal rotations.
    EXPECT_NEAR(std::abs(after.x * before.x + after.y * before.y + after.z * before.z + after.w * before.w),
                1, 1e-5f);
    PauseMenuEditor::link.clear();
}

TEST_F(PauseMenuTest, TheMenuConfirmationInTheEditorGivesTheLookBackAndCloses) {
    build();
    auto* mouse = player->add<MouseLookRotator>();
    // Differs from the setting of 2 on purpose: the speed given back on closing must come from
    // sens, not from what the component had before the pause.
    mouse->rotationSpeed = 3;
    scenesettings::sens = 2;
    menu->bld = true;
    Input::of(scene()).pressCancel();
    frames(1);
    EXPECT_EQ(mouse->rotationSpeed, 0) << "no looking around while paused";
    EXPECT_FLOAT_EQ(scenesettings::sens, 2) << "the look's own speed is not read back into the setting";
    menu->confmenu();
    EXPECT_FALSE(menuEntity()->activeSelf());
    EXPECT_FALSE(press->paused);
    EXPECT_FLOAT_EQ(mouse->rotationSpeed, 2);
    EXPECT_EQ(clock().timeScale, 1);
}

// The setting is changed after build(), so opening must refresh the slider from it. Closing then
// hands the slider's 3.5 to both look components and to the store.
TEST_F(PauseMenuTest, ClosingGivesTheLookItsSensitivity) {
    build();
    auto* mouse = player->add<MouseLookRotator>();
    scenesettings::sens = 2;
    open();
    EXPECT_FLOAT_EQ(widgetNamed<Slider>("Sensitivity")->value(), 2);
    widgetNamed<Slider>("Sensitivity")->setValue(3.5f);
    close();
    EXPECT_FLOAT_EQ(mouse->rotationSpeed, 3.5f) << "the mouse look works again after the menu";
    EXPECT_FLOAT_EQ(player->get<LookRotator>()->speed, 3.5f);
    EXPECT_FLOAT_EQ(prefs().getFloat(prefkey::kSens), 3.5f);
}

TEST_F(PauseMenuTest, FieldOfViewReachesTheCamerasAndIsStoredOnClosing) {
    build();
    Camera* extra = entity("Extra")->add<Camera>();
    menu->cams.emplace_back(extra);
    open();
    widgetNamed<Slider>("FieldOfView")->setValue(90);
    EXPECT_EQ(camera->fieldOfView, 90);
    EXPECT_EQ(extra->fieldOfView, 90);
    // The cameras follow the slider at once, including the extra one added to cams, but the key is
    // still absent until close() writes it.
    EXPECT_FALSE(prefs().has(prefkey::kFOV));
    close();
    EXPECT_EQ(prefs().getFloat(prefkey::kFOV), 90);
}

TEST_F(PauseMenuTest, TheMusicFollowsItsSliderWhileTheMenuIsOpen) {
    prefs().setFloat(prefkey::kMscV, 0.4f);
    build();
    EXPECT_FLOAT_EQ(menu->Ms->volume, 0.4f) << "the music starts at the stored volume";
    open();
    EXPECT_FLOAT_EQ(menu->Sound[1]->value(), 0.4f) << "the menu shows the stored volume";
    widgetNamed<Slider>("MusicVolume")->setValue(0.7f);
    // The music source takes up the slider's value as frames run, and it must do so although the
    // open menu holds the time scale at 0.
    frames(1);
    EXPECT_FLOAT_EQ(menu->Ms->volume, 0.7f);
    EXPECT_FLOAT_EQ(prefs().getFloat(prefkey::kMscV), 0.7f);
    EXPECT_EQ(menu->Ms->clip, "music/loop");
    EXPECT_TRUE(menu->Ms->loop);
    widgetNamed<Slider>("EffectsVolume")->setValue(0.9f);
    EXPECT_FLOAT_EQ(scenesettings::FXV, 0.9f);
    EXPECT_FLOAT_EQ(prefs().getFloat(prefkey::kFXV), 0.9f);
}

TEST_F(PauseMenuTest, TheOtherGamesPageOpensTheStoredAddressOrTheDefault) {
    build();
    std::vector<std::string> opened;
    // Replaces the opener with one that records, so no browser starts. The lambda refers to the
    // local list, so it has to be taken out again before the test ends.
    setUrlOpener([&](const std::string& u) { opened.push_back(u); });
    menu->GamePage();
    prefs().setString(prefkey::kGamePage, "https://example.com/our-games");
    menu->GamePage();
    // Three calls leave two entries: without a key the default page opens, the stored web address
    // opens as it is, and this one opens nothing, not even the default.
    prefs().setString(prefkey::kGamePage, "file:///etc/passwd");
    menu->GamePage();
    setUrlOpener(nullptr);
    EXPECT_EQ(opened,
              (std::vector<std::string>{PauseMenu::kDefaultGamePage, "https://example.com/our-games"}))
        << "only web addresses are handed to the browser";
}

} // namespace
} // namespace destruct::test
