// The shipped block templates: six detail slots of existing fragment sets, and blocks that break whole.
#include "destruction/destruction_fixture.h"
#include "support/test_paths.h"

#include "game/content.h"

namespace destruct::test {
namespace {

// Loads the shipped content once, then checks the block templates first as data and then as
// instances in a simulated scene. The data test follows each block's detail slots down to the
// fragment sets they name. The scene tests watch a cube rest on the ground and count the pieces it
// leaves at each level.
class BlockTemplates : public DestructionTest {
  protected:
    static void SetUpTestSuite() {
        // Each load error is reported as a failure, but ADD_FAILURE does not stop the run, so the
        // tests still follow.
        for (auto& e : loadContent(sourcePath("/assets")))
            ADD_FAILURE() << e;
    }
};

const char* kBlocks[] = {"blocks/stone_cube", "blocks/brick",      "blocks/wood_plank",
                         "blocks/wood_beam",  "blocks/glass_pane", "blocks/stone_column"};

TEST_F(BlockTemplates, EveryBlockHasSixSlotsOfFragmentSets) {
    for (const char* name : kBlocks) {
        const Template* t = TemplateLibrary::global().find(name);
        ASSERT_NE(t, nullptr) << name;
        auto* d = t->root().get<Destructer>();
        ASSERT_NE(d, nullptr) << name;
        ASSERT_EQ(d->debs.size(), 6u) << name;
        for (size_t level = 0; level < d->debs.size(); ++level) {
            ASSERT_GE(d->debs[level].debries.size(), 3u) << name << " level " << level;
            for (auto& set : d->debs[level].debries) {
                // A null here means the set's name led to no template, so the message prints that
                // name.
                const Template* frag = set.get();
                ASSERT_NE(frag, nullptr) << name << ": " << set.name;
                EXPECT_GT(frag->root().transform().childCount(), 0u) << set.name;
            }
        }
    }
    EXPECT_EQ(TemplateLibrary::global()
                  .find("blocks/glass_pane")
                  ->root()
                  .get<MeshRenderer>()
                  ->sharedMaterial()
                  ->name,
              "Glass");
    EXPECT_TRUE(TemplateLibrary::global().find("blocks/stone_cube")->root().get<Destructer>()->earthed);
}

TEST_F(BlockTemplates, TheFlatGroundTopsOutAtTenAndBlocksRestOnIt) {
    scene().instantiate(*TemplateLibrary::global().find("ground/flat"), {}, Quat{});
    Entity* cube =
        scene().instantiate(*TemplateLibrary::global().find("blocks/stone_cube"), {0, 10.5f, 0}, Quat{});
    simulate(1.0);
    // The cube starts with its centre half a unit above the ground's top at 10, so if it rests
    // there a second of simulation hardly moves it.
    EXPECT_NEAR(cube->transform().position().y, 10.5f, 0.05f);
    EXPECT_EQ(scene().countWithTag("Finish"), 1);
}

TEST_F(BlockTemplates, EachLevelBreaksIntoMorePieces) {
    scene().instantiate(*TemplateLibrary::global().find("ground/flat"), {}, Quat{});
    // Debris from all six breaks gathers in one scene, so the limit is raised to keep it from
    // affecting the counts.
    ss().maxDebris = 10000;
    int last = 0;
    for (int level = 0; level <= 5; ++level) {
        ss().type = level;
        // Cubes stand 3 units apart, at x = 0 to 15, to keep each break away from the next cube.
        Entity* cube = scene().instantiate(*TemplateLibrary::global().find("blocks/stone_cube"),
                                           {float(level) * 3, 10.5f, 0}, Quat{});
        frames(1);
        // Earlier pieces may still be there, so only the difference belongs to this cube. As
        // `last` starts at 0, level 0 must also leave at least one piece.
        int before = scene().countWithTag("Debries");
        cube->get<Destructer>()->Dead();
        frames(1);
        int pieces = scene().countWithTag("Debries") - before;
        EXPECT_GT(pieces, last) << "level " << level;
        last = pieces;
    }
}

} // namespace
} // namespace destruct::test
