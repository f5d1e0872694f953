// The log with levels and time stamps: diagnostic lines go to stderr or a file, never to the player.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace destruct::log {

enum class Level { Debug, Info, Warning, Error };

/// Lines below this level are dropped (default Info). Safe from any thread, as is every call here.
void setLevel(Level level);
Level currentLevel();
/// Sends lines to a file instead of stderr; an empty path returns to stderr. False if it cannot open.
bool setFile(const std::string& path);
/// Extra listener for every line that passes the level (the console's `log on`); empty to remove.
void setListener(std::function<void(Level, const std::string&)> listener);
/// Silences stderr output (tests); files and listeners still receive lines.
void setQuiet(bool quiet);

void write(Level level, const std::string& line);
inline void debug(const std::string& line) {
    write(Level::Debug, line);
}
inline void info(const std::string& line) {
    write(Level::Info, line);
}
inline void warn(const std::string& line) {
    write(Level::Warning, line);
}
inline void error(const std::string& line) {
    write(Level::Error, line);
}

const char* levelName(Level level);
/// The level called "debug", "info", "warning" or "error"; none for any other word.
std::optional<Level> levelNamed(const std::string& name);

} // namespace destruct::log
