// The log the game writes: levels chosen on the command line or from the console, time stamps, a file.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace destruct::test {
namespace {

/// True when `text` has a line "YYYY-MM-DD HH:MM:SS.mmm " + `rest`.
bool stampedLine(const std::string& text, const std::string& rest) {
    // A '0' here stands for any digit and every other character for itself. The stamp takes 24
    // characters, so a line ending in "[debug] Save3" must be 37 long.
    const std::string shape = "0000-00-00 00:00:00.000 ";
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The length is compared first, which keeps substr and the indexing below within the line.
        if (line.size() != shape.size() + rest.size() || line.substr(shape.size()) != rest) continue;
        bool stamped = true;
        // Only the shape is checked, not the ranges, so a month of 99 would match. The cast is
        // needed because std::isdigit is undefined for negative char values.
        for (size_t i = 0; i < shape.size(); ++i)
            stamped = stamped && (shape[i] == '0' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0
                                                  : line[i] == shape[i]);
        if (stamped) return true;
    }
    return false;
}

// The editor's save writes "Save" and the slot number at debug level.
const char* kSaveInTheEditor =
    "frames 40\ncall Builder.BuildStart\nframes 5\ncall Builder.Save 3\nframes 5\n";

// The same save runs three ways: by default the debug line appears nowhere, the command-line level
// sends it to the file alone, and the console command sends it to both.
TEST(Log, DebugLinesReachTheFileAndTheConsoleOnlyWhenAskedFor) {
    std::string dir = makeTempDir();
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> args;
        bool inFile, inConsole;
    } cases[] = {
        {"default level", kSaveInTheEditor, {"--log", dir + "/info.log"}, false, false},
        {"--log-level debug",
         kSaveInTheEditor,
         {"--log", dir + "/debug.log", "--log-level", "debug"},
         true,
         false},
        {"log on debug",
         std::string("log on debug\n") + kSaveInTheEditor,
         {"--log", dir + "/console.log"},
         true,
         true},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        // The shared options go at the end of a copy, and c.args[1] stays the log path that is
        // opened below.
        args.insert(args.end(), {"--scene", "game", "--frame-dt", "0.02"});
        GameRun run = runGame(c.script, args);
        EXPECT_EQ(run.status, 0) << c.name << "\n" << run.stdoutText << run.stderrText;
        std::ifstream in(c.args[1]);
        std::stringstream file;
        file << in.rdbuf();
        // Each line: date, time to the millisecond, level, text.
        EXPECT_EQ(stampedLine(file.str(), "[debug] Save3"), c.inFile) << c.name << "\n" << file.str();
        bool heard = false;
        // The empty defaults let replies without these keys count as no match instead of throwing.
        for (const auto& l : run.lines)
            heard = heard || (l.value("log", "") == "debug" && l.value("value", "") == "Save3");
        EXPECT_EQ(heard, c.inConsole) << c.name << "\n" << run.stdoutText;
    }
}

// A bad level in a script gives an error line and exit status 1 after the remaining lines have
// run. On the command line it gives status 2 and a message on stderr.
TEST(Log, BadLevelsAreUsageErrors) {
    GameRun console = runGame("log on loud\nlog off debug\n", {"--scene", "empty"});
    EXPECT_EQ(console.status, 1) << console.stdoutText;
    ASSERT_EQ(console.lines.size(), 2u) << console.stdoutText;
    // Both lines must mention "log on", including the one that began with "log off".
    for (const auto& l : console.lines)
        EXPECT_NE(l.value("error", "").find("log on"), std::string::npos) << console.stdoutText;
    GameRun command = runGame("", {"--log-level", "loud"});
    EXPECT_EQ(command.status, 2);
    EXPECT_NE(command.stderrText.find("--log-level"), std::string::npos) << command.stderrText;
}

} // namespace
} // namespace destruct::test
