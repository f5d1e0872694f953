// Every seeded community map stands on the ground once the game has built it: played through the map
// viewer's Community button, at a fresh player's game speed, for a minute of game time.
#include "support/run_game.h"
#include "support/test_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace destruct::test {
namespace {

struct SeedEntry {
    std::string owner, name;
    std::size_t records = 0;
};

/// The public seed maps in the order the server serves them: oldest publication first, account by account.
std::vector<SeedEntry> publicSeedMaps() {
    std::ifstream in(sourcePath("/assets/workshop/seed.json"));
    const nlohmann::json seed = nlohmann::json::parse(in, nullptr, false);
    std::vector<SeedEntry> maps;
    for (const auto& account : seed["accounts"])
        for (const auto& m : account["maps"]) {
            if (!m.value("public", true)) continue;
            std::string text = m["text"];
            std::size_t records = 0;
            for (char c : text.substr(0, text.find('%')))
                records += c == '|';
            maps.push_back({account["nickname"], m.value("name", ""), records});
        }
    return maps;
}

/// Maps a game run plays in turn: a run starts the game and its workshop once for several maps.
constexpr std::size_t kMapsPerRun = 7;

class CommunityMapStands : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CommunityMapStands, ForAMinuteOnTheGround) {
    const std::vector<SeedEntry> maps = publicSeedMaps();
    ASSERT_EQ(maps.size(), 28u);
    const std::size_t first = GetParam() * kMapsPerRun;
    const std::size_t last = std::min(maps.size(), first + kMapsPerRun);
    // Each map waits for its own reply (a loaded machine may take long), so no late reply builds over it.
    std::string script = "frames 3\nnet wait\nrealwait 0.7\ncall Mapper.MapViewer\n";
    for (std::size_t i = first; i < last; ++i)
        script += "call Mapper.SetStartValue " + std::to_string(i + 1) +
                  "\npress Canvas/MapViewer/Packs/Community\nnet wait 120\nframes 30\n"
                  "get Mapper.mapName\nget Mapper.cmapPieces\nwait 60\nget Mapper.cmapPieces\n";
    // A frame of a third of a second lets each frame catch up its full share of the player's fixed
    // steps: the physics is the player's, in a tenth of the frames.
    GameRun run = runGame(script, {"--scene", "game", "--frame-dt", "0.33"});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    std::vector<nlohmann::json> gets;
    for (const auto& line : run.lines)
        if (line.contains("get")) gets.push_back(line);
    ASSERT_EQ(gets.size(), 3 * (last - first)) << run.stdoutText;
    for (std::size_t i = first; i < last; ++i) {
        const SeedEntry& seed = maps[i];
        SCOPED_TRACE(seed.owner + "'s \"" + seed.name + "\"");
        const auto& name = gets[3 * (i - first)]["value"];
        const auto& built = gets[3 * (i - first) + 1]["value"];
        const auto& after = gets[3 * (i - first) + 2]["value"];
        EXPECT_EQ(name, "Map_by:" + seed.owner);
        EXPECT_EQ(built["count"], seed.records) << "every record built";
        EXPECT_EQ(after["count"], seed.records) << "no block broke";
        ASSERT_TRUE(after["lowest"].is_number()) << after;
        EXPECT_GT(after["lowest"].get<float>(), 10.0f) << "the lowest block's centre is above the ground";
    }
}

INSTANTIATE_TEST_SUITE_P(Seed, CommunityMapStands, ::testing::Range<std::size_t>(0, 4), [](const auto& info) {
    return "Maps" + std::to_string(info.param * kMapsPerRun + 1);
});

} // namespace
} // namespace destruct::test
