// Every shipped map stands when nobody shoots at it: at the game's own speed and physics quality, no
// block breaks, sags or drifts once the welding window has closed, so whatever falls, the player felled.
#include "destruction/destruction_fixture.h"
#include "support/test_paths.h"

#include "game/content.h"
#include "platform/physics/physics_world.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace destruct::test {
namespace {

/// The map names straight from the catalogue file, so listing the tests does not load the content.
std::vector<std::string> catalogueMaps() {
    std::ifstream in(sourcePath("/assets/maps/catalogue.json"));
    const nlohmann::json catalogue = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> names;
    for (const auto& pack : catalogue["packs"])
        for (const auto& m : pack["maps"])
            names.push_back(m.get<std::string>());
    return names;
}

class MapStands : public DestructionTest, public ::testing::WithParamInterface<std::string> {
  protected:
    static void SetUpTestSuite() {
        for (auto& e : loadContent(sourcePath("/assets")))
            ADD_FAILURE() << e;
    }
    void standsWhenLeftAlone(bool chunks);
};

/// The same, its welded blocks at rest moved as chunks: a measurement run on request
/// (DESTRUCT_CHUNKED_MAPS=1), not yet a check, as with chunks the tall towers, the glass buildings and a
/// few others still lose blocks standing (docs/physics.md says which and why).
class MapStandsInChunks : public MapStands {};

TEST_P(MapStands, WhenLeftAlone) {
    standsWhenLeftAlone(false);
}

TEST_P(MapStandsInChunks, WhenLeftAlone) {
    if (!std::getenv("DESTRUCT_CHUNKED_MAPS")) GTEST_SKIP() << "set DESTRUCT_CHUNKED_MAPS=1 to measure";
    standsWhenLeftAlone(true);
}

void MapStands::standsWhenLeftAlone(bool chunks) {
    const Template* map = TemplateLibrary::global().find(GetParam());
    ASSERT_NE(map, nullptr);
    scene().system<PhysicsWorld>().setChunking(chunks);
    // A fresh player's settings: game speed 0.3 (slow motion) and the stored physics quality 0.8.
    ss().SetPhysics(0.8f);
    ss().SetSpeed(0.3f);
    scene().instantiate(*TemplateLibrary::global().find("ground/flat"), {}, Quat{});
    Entity* root = scene().instantiate(*map, {0, 10, 0}, Quat{});
    frames(1);
    std::vector<std::pair<Ref<Destructer>, Vec3>> blocks;
    for (Destructer* d : root->getAllInChildren<Destructer>(true))
        blocks.push_back({Ref<Destructer>(d), d->transform().position()});
    ASSERT_FALSE(blocks.empty());
    simulateReal(8.0); // the two-second welding window, then six seconds of standing
    int broken = 0, moved = 0;
    float worst = 0;
    for (auto& [d, at] : blocks) {
        if (!d || d->destroying()) {
            ++broken;
            continue;
        }
        float shift = distance(d->transform().position(), at);
        worst = std::max(worst, shift);
        if (shift > 0.1f) ++moved; // a tall tower settles a few centimetres into its contacts
    }
    EXPECT_EQ(broken, 0) << "of " << blocks.size() << " blocks";
    EXPECT_EQ(moved, 0) << "of " << blocks.size() << " blocks moved more than 10 cm, the worst " << worst
                        << " m";
}

auto mapName = [](const auto& info) { return info.param.substr(info.param.rfind('/') + 1); };
INSTANTIATE_TEST_SUITE_P(Catalogue, MapStands, ::testing::ValuesIn(catalogueMaps()), mapName);
INSTANTIATE_TEST_SUITE_P(Catalogue, MapStandsInChunks, ::testing::ValuesIn(catalogueMaps()), mapName);

} // namespace
} // namespace destruct::test
