// A seeded run with frames of a fixed length ends where it ended before, whenever the game's own
// workshop server answers: four rockets at the castle, the map-count reply handed over at once or held
// back until the shots are flying.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace destruct::test {
namespace {

struct End {
    std::string poses;
    double bodies = 0;
    double slotBeforeShots = 0; ///< Mapper.randMapid before the first rocket: -1 while no count came
    double slotAtEnd = 0;
};

/// The first map (the castle) at full speed; playing a map from the viewer would stop the workshop
/// client's routines, and with them a count request still waiting.
End rocketsAtTheCastle(int holdFrames) {
    std::string script =
        "net hold " + std::to_string(holdFrames) +
        "\nrealwait 0.6\nset scenesettings.forceTimeChange true\ncall scenesettings.SetSpeed 1\n"
        "frames 30\nget Mapper.randMapid\n";
    for (int shot = 0; shot < 4; ++shot)
        script += "call SLite.Shoot\nframes 15\n";
    script += "frames 75\nget Mapper.randMapid\nposes\n";
    GameRun run = runGame(script, {"--scene", "game", "--seed", "7", "--frame-dt", "0.0166667"});
    EXPECT_EQ(run.status, 0) << run.stdoutText;
    End end;
    bool first = true;
    for (const nlohmann::json& line : run.lines) {
        if (line.value("get", "") == "Mapper.randMapid") {
            (first ? end.slotBeforeShots : end.slotAtEnd) = line["value"].get<double>();
            first = false;
        }
        if (line.contains("poses")) {
            end.poses = line["poses"].get<std::string>();
            end.bodies = line["bodies"].get<double>();
        }
    }
    return end;
}

TEST(Determinism, TheSameEndWhenTheServerAnswersLateAndRunAfterRun) {
    // Separate processes: run side by side, they also load the machine as the replies come in.
    auto soon = std::async(std::launch::async, rocketsAtTheCastle, 0);
    auto late = std::async(std::launch::async, rocketsAtTheCastle, 80);
    auto again = std::async(std::launch::async, rocketsAtTheCastle, 80);
    End a = soon.get(), b = late.get(), c = again.get();
    ASSERT_FALSE(a.poses.empty());
    EXPECT_GT(a.slotBeforeShots, 0) << "the count came before the shots";
    EXPECT_EQ(b.slotBeforeShots, -1) << "held back, it had not come before the shots";
    EXPECT_GT(b.slotAtEnd, 0) << "but came while they flew";
    EXPECT_GT(a.bodies, 300) << "the rockets broke blocks into fragments";
    EXPECT_EQ(a.poses, b.poses) << "the reply's frame moved the simulation";
    EXPECT_EQ(b.poses, c.poses) << "two runs of one script ended apart";
}

} // namespace
} // namespace destruct::test
