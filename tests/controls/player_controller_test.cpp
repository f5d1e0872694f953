// PlayerController: the first-start hint shows until "Tut" is 1, which TutorEnd stores.
#include "controls/player_controller.h"

#include "controls_fixture.h"
#include "settings/pref_keys.h"

#include <functional>

namespace destruct::test {
namespace {

// Activates a PlayerController with a hint entity attached and checks whether the hint is active
// for different stored values. The hint is assigned before endBuild and read without running a
// frame, so its state has to be settled once endBuild returns.
class PlayerControllerTest : public ControlsTest {
  protected:
    Entity* activateWithHint() {
        scene().beginBuild();
        Entity* hint = entity("Hint", {}, canvas);
        controller = entity("Player")->add<PlayerController>();
        controller->tutor.reset(hint);
        scene().endBuild();
        return hint;
    }
    PlayerController* controller = nullptr;
};

TEST_F(PlayerControllerTest, HintHidesOnlyWhenTutReadsOne) {
    struct Case {
        const char* what;
        std::function<void(PrefStore&)> write;
        bool shown;
    };
    const Case cases[] = {
        {"absent", [](PrefStore&) {}, true},
        {"0", [](PrefStore& p) { p.setInt(prefkey::kTut, 0); }, true},
        {"1", [](PrefStore& p) { p.setInt(prefkey::kTut, 1); }, false},
        {"2", [](PrefStore& p) { p.setInt(prefkey::kTut, 2); }, true},
        {"the text 1", [](PrefStore& p) { p.setString(prefkey::kTut, "1"); }, true}, // wrong kind: absent
    };
    // The key is cleared first so that no pass inherits the last one's value. The value 2 still
    // shows the hint, so the test is for equality with 1, not for nonzero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefs().remove(prefkey::kTut);
        c.write(prefs());
        EXPECT_EQ(activateWithHint()->activeSelf(), c.shown);
    }
}

TEST_F(PlayerControllerTest, TutorEndStoresTheHintAsSeen) {
    activateWithHint();
    controller->TutorEnd();
    EXPECT_EQ(prefs().getInt(prefkey::kTut, 0), 1);
    // A newly built controller has to hide its own hint, which it can know only from the stored
    // value.
    EXPECT_FALSE(activateWithHint()->activeSelf());
}

} // namespace
} // namespace destruct::test
