// The shipped editor scripts in two processes: one builds a house and saves it in slot 3, the next plays it
// and knocks it down.
#include "support/run_game.h"
#include "support/test_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace destruct::test {
namespace {

// Runs two scripted games one after the other on the same data directory and checks the JSON lines
// they print. That directory is the only link between the runs, so the second run's wall counts
// rest on what the first one stored, and the two calls cannot be swapped. Expectations are made on
// the values gathered by tag, or on the first line of a kind.
std::string script(const std::string& name) {
    std::ifstream in(sourcePath("/assets/scripts/" + name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Collects values in print order; a line without a "count" field reads as "" and is passed over.
// Comparing the whole vector checks both how often the tag was reported and each value.
std::vector<int> counts(const GameRun& run, const std::string& tag) {
    std::vector<int> out;
    for (auto& line : run.lines)
        if (line.value("count", "") == tag) out.push_back(line["value"].get<int>());
    return out;
}

TEST(EditorHouse, BuiltInOneProcessPlayedInTheNext) {
    const std::string dir = makeTempDir();
    GameRun build = runGame(script("editor_house_build.txt"), {"--scene", "game", "--data-dir", dir});
    ASSERT_EQ(build.status, 0) << build.stdoutText;
    EXPECT_EQ(counts(build, "wall"), std::vector<int>{16});
    const nlohmann::json* slot = build.first("pref");
    ASSERT_NE(slot, nullptr);
    const std::string text = (*slot)["value"].get<std::string>();
    EXPECT_EQ(text.substr(text.size() - 5), "%0/98");

    GameRun play = runGame(script("editor_house_play.txt"), {"--scene", "game", "--data-dir", dir});
    ASSERT_EQ(play.status, 0) << play.stdoutText;
    EXPECT_EQ(counts(play, "wall"), (std::vector<int>{16, 16})) << "loaded from slot 3, then played";
    const nlohmann::json* stat = play.first("stat");
    ASSERT_NE(stat, nullptr);
    EXPECT_EQ((*stat)["value"]["bodies"].get<double>(), 16)
        << "the play blocks are bodies, the editor's are not";
    EXPECT_EQ(counts(play, "Rocket"), std::vector<int>{1});
    std::vector<int> debris = counts(play, "Debries");
    // The size is asserted first because the next line indexes the vector.
    ASSERT_EQ(debris.size(), 1u);
    EXPECT_GT(debris[0], 0) << "the rocket breaks the played house into fragments";
}

} // namespace
} // namespace destruct::test
