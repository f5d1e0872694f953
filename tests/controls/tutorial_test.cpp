// Tutorial: where it resumes, its back and next steps, the back button, and its stored step.
#include "controls/tutorial.h"

#include "controls_fixture.h"
#include "settings/pref_keys.h"

#include <climits>
#include <optional>

namespace destruct::test {
namespace {

// Activates a four-step tutorial over a chosen stored step and checks which step shows, when the
// back button shows and what is stored afterwards. The stored number is the step shown last, so
// activation opens the one after it: a stored 1 opens step 2. build() writes the preference before
// the component exists and assigns its references before endBuild. A finished tutorial removes its
// entity, so its pointers must not be used once removed() returns true.
constexpr int kSteps = 4;

class TutorialTest : public ControlsTest {
  protected:
    /// A tutorial "Aim" of four steps, activated with `stored` as its stored step (absent when nullopt).
    Tutorial* build(std::optional<int> stored) {
        const std::string key = prefkey::tutorialStep("Aim");
        stored ? prefs().setInt(key, *stored) : prefs().remove(key);
        scene().beginBuild();
        panel = entity("Tutorial", {}, canvas);
        // The entities of an earlier build may be destroyed by now, so their pointers are dropped.
        steps.clear();
        for (int i = 0; i < kSteps; ++i)
            steps.push_back(entity("Step" + std::to_string(i), {}, panel));
        back = entity("Back", {}, panel);
        tutorial = panel->add<Tutorial>();
        tutorial->tutorialName = "Aim";
        for (Entity* s : steps)
            tutorial->steps.emplace_back(s);
        tutorial->backButton.reset(back);
        scene().endBuild();
        return tutorial;
    }
    /// The index of the one step shown, -1 for none, -2 for several.
    int shownStep() const {
        // A second active step turns the result to -2 for good, so a match with an index also
        // proves the other steps hidden.
        int shown = -1;
        for (int i = 0; i < kSteps; ++i)
            if (steps[size_t(i)]->activeSelf()) shown = shown == -1 ? i : -2;
        return shown;
    }
    int storedStep() { return prefs().getInt(prefkey::tutorialStep("Aim"), -99); }
    // The lookup goes by path, so a panel left over from an earlier pass would be found too; the
    // loops destroy theirs first.
    bool removed() {
        frames(1);
        return scene().findByPath("Canvas/Tutorial") == nullptr;
    }

    Entity *panel = nullptr, *back = nullptr;
    std::vector<Entity*> steps;
    Tutorial* tutorial = nullptr;
};

TEST_F(TutorialTest, ActivationResumesAfterTheStepShownLast) {
    struct Case {
        std::optional<int> stored;
        int shown; ///< -1: the tutorial removes itself
    };
    // Index 3 is the last step, so a stored 3 leaves nothing to show. INT_MAX has no successor and
    // must end the tutorial rather than wrap to a negative step, while -5 starts at 0.
    for (Case c : {Case{std::nullopt, 0}, Case{0, 1}, Case{2, 3}, Case{3, -1}, Case{9, -1}, Case{INT_MAX, -1},
                   Case{-5, 0}}) {
        SCOPED_TRACE(testing::Message() << "stored " << (c.stored ? std::to_string(*c.stored) : "none"));
        build(c.stored);
        if (c.shown < 0) {
            EXPECT_TRUE(removed());
            continue;
        }
        EXPECT_EQ(tutorial->curStep, c.shown);
        EXPECT_EQ(shownStep(), c.shown);
        EXPECT_FALSE(removed());
        scene().destroy(panel);
        frames(1);
    }
}

TEST_F(TutorialTest, GoingBackShowsThePreviousStepAndTheBackButtonOnlyWhenThereIsOneBeforeIt) {
    struct Case {
        int from, shown;
        bool backShown;
    };
    for (Case c : {Case{2, 1, true}, Case{1, 0, false}, Case{0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "back from step " << c.from);
        // Storing one less makes activation open step `from`; for 0 that stores -1, which also
        // opens step 0.
        build(c.from - 1);
        ASSERT_EQ(shownStep(), c.from);
        tutorial->PreviusStep();
        EXPECT_EQ(shownStep(), c.shown);
        EXPECT_EQ(back->activeSelf(), c.backShown);
        // Going back lowers the stored step as well, so after 2 to 1 a new activation would open
        // step 2 again.
        EXPECT_EQ(storedStep(), c.shown);
        scene().destroy(panel);
        frames(1);
    }
}

TEST_F(TutorialTest, NextStepsStoreProgressNeverShowTheBackButtonAndFinishAfterTheLast) {
    build(std::nullopt);
    // Hidden by hand, so a NextStep that showed it would be noticed.
    back->setActive(false);
    for (int i = 1; i < kSteps; ++i) {
        tutorial->NextStep();
        EXPECT_EQ(shownStep(), i);
        EXPECT_EQ(storedStep(), i);
        EXPECT_FALSE(back->activeSelf());
    }
    tutorial->NextStep();
    // The value 4 is one past the last index, which the activation below treats as finished.
    EXPECT_EQ(storedStep(), kSteps);
    EXPECT_TRUE(removed());
    build(storedStep());
    EXPECT_TRUE(removed()) << "a finished tutorial never shows again";
}

TEST_F(TutorialTest, FinishingEarlyKeepsTheStoredStep) {
    build(std::nullopt);
    tutorial->NextStep();
    tutorial->FinishTutorial();
    EXPECT_TRUE(removed());
    EXPECT_EQ(storedStep(), 1);
    build(storedStep());
    EXPECT_EQ(shownStep(), 2);
}

} // namespace
} // namespace destruct::test
