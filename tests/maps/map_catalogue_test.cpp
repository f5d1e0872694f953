// The map catalogue: what ships (packs, maps, environments), and problems named by file and field.
#include "support/scene_test_context.h"
#include "support/test_paths.h"

#include "destruction/destructer.h"
#include "game/content.h"
#include "maps/map_catalogue.h"
#include "maps/map_instance.h"
#include "platform/render/material_library.h"
#include "platform/scene/entity.h"
#include "platform/scene/template.h"

namespace destruct::test {
namespace {

// Checks the map catalogue from two sides. The shipped catalogue is filled once for the suite from
// the assets folder and read through the global instance, while deliberately broken JSON goes into
// a catalogue owned by the fixture, so the shared one stays as loaded. Both error helpers resolve
// names against the global libraries, which is why the content has to be loaded before they are
// used. Each broken input is matched against the full text of its first message, and the list it
// was meant for must stay empty.
class Catalogue : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        for (auto& e : loadContent(sourcePath("/assets")))
            ADD_FAILURE() << e;
    }
    const MapCatalogue& shipped() const { return MapCatalogue::global(); }
    const Template* map(const std::string& name) const { return TemplateLibrary::global().find(name); }
    std::vector<std::string> packErrors(const std::string& json) {
        return scratch.loadPacks(json, "catalogue.json", TemplateLibrary::global());
    }
    std::vector<std::string> environmentErrors(const std::string& json) {
        return scratch.loadEnvironments(json, "environments.json", TemplateLibrary::global(),
                                        MaterialLibrary::global());
    }
    // A new fixture object is made for each test, so this starts empty there; inside one test the
    // cases share it one after another.
    MapCatalogue scratch;
};

TEST_F(Catalogue, ShipsFourPacksOfTwentyMapsAndFiveEnvironmentsWithTheMoonFifth) {
    size_t maps = 0;
    for (const MapPackSO& p : shipped().packs()) {
        EXPECT_FALSE(p.maps.empty()) << p.name;
        maps += p.maps.size();
        for (const TemplateRef& m : p.maps) {
            // A hard stop, because the next line goes through the template pointer to look for its
            // MapInstance.
            ASSERT_NE(m.get(), nullptr) << m.name;
            EXPECT_NE(m.get()->root().get<MapInstance>(), nullptr) << m.name;
        }
    }
    EXPECT_GE(shipped().packs().size(), 4u);
    EXPECT_GE(maps, 20u);
    // Guards the index below. Moon has to sit at index 4, the number the moon base's terrainID is
    // compared with in the next test.
    ASSERT_EQ(shipped().environments().size(), 5u);
    EXPECT_EQ(shipped().environments()[4].name, "Moon");
}

TEST_F(Catalogue, TheSkyscraperHasTwoThousandBlocksAndTheMoonBaseLowGravity) {
    const Template* sky = map("maps/towers/skyscraper");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->root().getAllInChildren<Destructer>(true).size(), 2000u);
    const Template* moon = map("maps/playground/moon_base");
    ASSERT_NE(moon, nullptr);
    EXPECT_FLOAT_EQ(moon->root().get<MapInstance>()->gravity, 1.635f);
    EXPECT_EQ(moon->root().get<MapInstance>()->terrainID, 4);
}

TEST_F(Catalogue, PackProblemsNameTheFieldAndLeaveTheBrokenPackOut) {
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"packs": [{"name": "A", "maps": ["maps/none"]}]})",
         "catalogue.json: packs[0].maps[0]: unknown template \"maps/none\""},
        {R"({"packs": [{"name": "A", "maps": []}]})",
         "catalogue.json: packs[0].maps: a pack needs at least one map"},
        {R"({"packs": [{"maps": ["maps/towers/watchtower"]}]})",
         "catalogue.json: packs[0].name: expected a name"},
        {R"({"packs": 3})", "catalogue.json: packs: expected a list of packs"},
        {R"({"packs": [)", "catalogue.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        auto errors = packErrors(c.json);
        // At least one message is required but only the first is compared, so a case may raise
        // follow-up messages as well.
        ASSERT_FALSE(errors.empty()) << c.json;
        EXPECT_EQ(errors[0], c.error);
        EXPECT_TRUE(scratch.packs().empty());
    }
    // The same object that refused five inputs now takes a valid pack without a message, so a
    // failed load leaves nothing behind that blocks the next one.
    EXPECT_TRUE(packErrors(R"({"packs": [{"name": "A", "maps": ["maps/towers/watchtower"]}]})").empty());
    EXPECT_EQ(scratch.packs().size(), 1u);
}

TEST_F(Catalogue, EnvironmentProblemsNameTheFieldAndLeaveTheEntryOut) {
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"environments": [{"name": "A", "skyBox": "Stone", "terrain": "environments/meadow"}]})",
         "environments.json: environments[0].skyBox: \"Stone\" is not a sky material"},
        {R"({"environments": [{"name": "A", "skyBox": "Sky Day", "terrain": "environments/none"}]})",
         "environments.json: environments[0].terrain: unknown template \"environments/none\""},
        {R"({"environments": [{"name": "A", "terrain": "environments/meadow"}]})",
         "environments.json: environments[0].skyBox: expected a name"},
    };
    for (const Case& c : cases) {
        auto errors = environmentErrors(c.json);
        // Stricter than the pack test: one bad field must give exactly one message, even where the
        // other fields are good or left out.
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_EQ(errors[0], c.error);
        EXPECT_TRUE(scratch.environments().empty());
    }
}

} // namespace
} // namespace destruct::test
