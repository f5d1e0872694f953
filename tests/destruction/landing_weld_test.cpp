// Welds made as blocks land in the game scene: a block set down on the ground or on another block in its
// joining window welds and holds while left alone, and a ground weld has the block's own strength.
#include "support/physics_helpers.h"
#include "support/run_game.h"
#include "support/scene_test_context.h"
#include "support/test_paths.h"

#include "destruction/destructer.h"
#include "game/content.h"
#include "game/game_scene.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/entity.h"
#include "platform/scene/template.h"
#include "platform/store/pref_store.h"
#include "settings/scenesettings.h"

namespace destruct::test {
namespace {

class LandingWeld : public SceneTestContext {
  protected:
    static void SetUpTestSuite() {
        for (auto& e : loadContent(sourcePath("/assets")))
            ADD_FAILURE() << e;
    }
    LandingWeld() : store_(PrefStore::open(makeTempDir())) {
        PrefStore::setCurrent(store_.get());
        buildGameScene(scene());
        frames(1);
    }
    ~LandingWeld() override { PrefStore::setCurrent(nullptr); }

    /// A stone cube (1 m, earthed) whose bottom face is `gap` above `floor`, off to the side of the map.
    Destructer* cube(float x, float floor, float gap) {
        const Template* t = TemplateLibrary::global().find("blocks/stone_cube");
        Entity* e = scene().instantiate(*t, {x, floor + 0.5f + gap, 35}, Quat{});
        return e->get<Destructer>();
    }
    static std::vector<FixedJoint*> welds(Destructer* d) {
        std::vector<FixedJoint*> out;
        for (auto& c : d->entity().components())
            if (auto* j = dynamic_cast<FixedJoint*>(c.get()); j && !j->destroying()) out.push_back(j);
        return out;
    }

    int constraints() {
        std::map<std::string, double> stats;
        physicsOf(scene()).addStats(stats);
        return int(stats["joints"]);
    }

  private:
    std::unique_ptr<PrefStore> store_;
};

constexpr float kGround = 10; // the meadow's flat middle, where maps are built

TEST_F(LandingWeld, BlocksDroppedInTheirWindowWeldAndHoldWhileLeftAlone) {
    struct Case {
        const char* what;
        float gap;
    };
    for (Case c : {Case{"touching", 0}, Case{"a 1 cm drop", 0.01f}, Case{"a 2 cm drop", 0.02f}}) {
        Ref<Destructer> onGround(cube(-25, kGround, c.gap));
        Ref<Destructer> base(cube(20, kGround, 0));
        Ref<Destructer> onBlock(cube(20, kGround + 1, c.gap));
        simulateReal(5); // the two-second window, then three seconds left alone
        ASSERT_TRUE(onGround && base && onBlock) << c.what << ": no block breaks";
        EXPECT_EQ(welds(onGround.get()).size(), 1u) << c.what << ": the ground weld holds";
        EXPECT_GE(welds(onBlock.get()).size() + welds(base.get()).size(), 3u)
            << c.what << ": both blocks' welds to each other and the base's to the ground hold";
        EXPECT_NEAR(onBlock->transform().position().y, kGround + 1.5f, 0.02f) << c.what;
        for (Destructer* d : {onGround.get(), base.get(), onBlock.get()})
            scene().destroy(&d->entity());
        frames(1);
    }
}

TEST_F(LandingWeld, AGroundWeldFormedInTheFirstStepHasTheBlocksOwnStrength) {
    Destructer* d = cube(-20, kGround, 0);
    float drawn = d->tensity;
    EXPECT_NE(drawn, 1.0f) << "the strength is drawn as the block appears";
    for (int i = 0; i < 600 && welds(d).empty(); ++i)
        frames(1);
    std::vector<FixedJoint*> w = welds(d);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_FLOAT_EQ(w[0]->breakForce, drawn * 150);
    EXPECT_FLOAT_EQ(w[0]->breakTorque, drawn * 225);
    EXPECT_FLOAT_EQ(d->tensity, drawn) << "and drawn once";
}

TEST_F(LandingWeld, TwoBlocksWeldedToEachOtherAreSolvedAsOneConstraint) {
    Ref<Destructer> base(cube(20, kGround, 0));
    Ref<Destructer> top(cube(20, kGround + 1, 0));
    simulateReal(3);
    ASSERT_TRUE(base && top);
    ASSERT_EQ(welds(top.get()).size(), 1u);
    for (Destructer* d : {base.get(), top.get()})
        for (FixedJoint* w : welds(d))
            EXPECT_TRUE(w->isConnected());
    int before = constraints();
    scene().destroy(&top->entity());
    simulateReal(0.5); // the top goes at the end of a frame, the base's weld to it at the next step
    EXPECT_EQ(welds(base.get()).size(), 1u) << "the ground weld is left";
    EXPECT_EQ(before - constraints(), 1) << "the top's weld and the base's weld back were one constraint";
}

} // namespace
} // namespace destruct::test
