// Runs the built game binary headless with a console script and captures its JSON lines.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace destruct::test {

struct GameRun {
    int status = -1;
    std::vector<nlohmann::json> lines; ///< stdout, one JSON object a line
    std::string stdoutText;
    std::string stderrText; ///< the game's diagnostic log
    /// The first line that has `key`, or null.
    const nlohmann::json* first(const std::string& key) const;
};

/// Runs `destruct --headless --exec SCRIPT` plus extra arguments, with a fresh data dir unless given.
GameRun runGame(const std::string& script, const std::vector<std::string>& extraArgs = {});

/// What a shell command printed on its standard output, and how it ended (-1: did not exit).
struct CommandRun {
    int status = -1;
    std::string output;
};

/// Runs a shell command the test wrote itself and reads its standard output to the end.
CommandRun runCommand(const std::string& command);

/// `s` as one word of a shell command (single-quoted).
std::string quote(const std::string& s);

/// A fresh empty directory under the test temp dir.
std::string makeTempDir();

} // namespace destruct::test
