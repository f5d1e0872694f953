// A bridge deck whose far pillar is shot away, in the game scene with welded chunks: a long deck falls, as
// its welds at the bank cannot hold its weight's moment, and a short one stays, as they can.
#include "support/physics_helpers.h"
#include "support/run_game.h"
#include "support/scene_test_context.h"
#include "support/test_paths.h"

#include "destruction/destructer.h"
#include "game/content.h"
#include "game/game_scene.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/entity.h"
#include "platform/scene/template.h"
#include "platform/store/pref_store.h"
#include "settings/scenesettings.h"

namespace destruct::test {
namespace {

class Bridge : public SceneTestContext {
  protected:
    static void SetUpTestSuite() {
        for (auto& e : loadContent(sourcePath("/assets")))
            ADD_FAILURE() << e;
    }
    Bridge() : store_(PrefStore::open(makeTempDir())) {
        PrefStore::setCurrent(store_.get());
        buildGameScene(scene());
        physicsOf(scene()).setChunking(true);
        frames(1);
    }
    ~Bridge() override { PrefStore::setCurrent(nullptr); }

    Entity* cube(float x, float y) {
        const Template* t = TemplateLibrary::global().find("blocks/stone_cube");
        return scene().instantiate(*t, {x, y, kZ}, Quat{});
    }
    /// A deck from x0 along +x `span` metres on a bank column at x0 and, with `farBank`, one at its far
    /// end, held up between by pillars one metre from each end (or under the far end), whose blocks are
    /// returned.
    std::vector<Entity*> build(int span, bool farBank) {
        auto column = [&](float x) {
            std::vector<Entity*> c;
            for (int y = 0; y < kHeight; ++y)
                c.push_back(cube(kX0 + x, kGround + 0.5f + float(y)));
            return c;
        };
        column(0);
        if (farBank) column(float(span));
        for (int x = 0; x <= span; ++x)
            deck.push_back(cube(kX0 + float(x), kGround + 0.5f + float(kHeight)));
        std::vector<Entity*> pillars = column(farBank ? 1.0f : float(span));
        if (farBank)
            for (Entity* e : column(float(span - 1)))
                pillars.push_back(e);
        return pillars;
    }

    void shootAwayPillars(int span, bool farBank, bool falls);

    static constexpr float kGround = 10, kX0 = 20.5f, kZ = 35.5f; // the meadow's flat watched, off the map
    static constexpr int kHeight = 3;
    std::vector<Entity*> deck;

  private:
    std::unique_ptr<PrefStore> store_;
};

void Bridge::shootAwayPillars(int span, bool farBank, bool falls) {
    std::vector<Entity*> pillars = build(span, farBank);
    simulateReal(3); // the welding window, then standing
    std::map<std::string, double> stats;
    physicsOf(scene()).addStats(stats);
    EXPECT_GT(stats["chunks"], 0) << "the bridge stands as chunks";
    // The far end, held at one bank; the watched, held at two.
    Ref<Entity> watched(farBank ? deck[deck.size() / 2] : deck.back());
    float stood = watched->transform().position().y;
    scenesettings::SS->SetSpeed(1);
    for (Entity* p : pillars)
        scene().destroy(p);
    simulateReal(2);
    bool fell = !watched || watched->transform().position().y < stood - 1;
    EXPECT_EQ(fell, falls) << "from " << stood << " to "
                           << (watched ? watched->transform().position().y : -1.0f);
}

// Held at one bank, the deck's weight turns about its welds there: 10 m of 2 kg blocks is near 1,000 N m,
// far past what a weld pair holds (1.5 x its 105 N or so, each), and 2 m is some 40 N m.
TEST_F(Bridge, ALongDeckFromOneBankFallsWhenItsPillarIsShotAway) {
    shootAwayPillars(10, false, true);
}

TEST_F(Bridge, AShortDeckFromOneBankStaysAsItsWeldsCarryIt) {
    shootAwayPillars(2, false, false);
}

// Held at both banks, a 10 m deck is a beam built in at its ends: some 160 N m and 100 N at each, which its
// end weld pairs carry (about 80 N m and 50 N a weld).
TEST_F(Bridge, ALongDeckBetweenTwoBanksStaysAsItsEndWeldsCarryIt) {
    shootAwayPillars(10, true, false);
}

} // namespace
} // namespace destruct::test
