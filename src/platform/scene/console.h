// The console: one command a line, JSON lines out. Drives the running scene for scripts and tests.
#pragma once

#include "platform/core/log.h"

#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace destruct {

class Entity;
class Scene;
class SceneDirector;
class Console;

/// Splits a line into words: blanks separate, double quotes keep blanks, `""` is the empty word,
/// and `#` outside quotes starts a comment.
std::vector<std::string> splitConsoleWords(const std::string& line);

/// Holds a value given to `set time.timeScale`, `time.fixedDeltaTime` or `time.maximumDeltaTime` (named
/// without "time.") to the range the game allows; returns the value to set.
using TimeFieldGuard = float (*)(const std::string& field, double value);

/// A command: gets the words after its name and the raw rest of the line.
using ConsoleCommand =
    std::function<void(Console&, const std::vector<std::string>& args, const std::string& rest)>;

class Console {
  public:
    Console(SceneDirector& director, std::ostream& out);
    /// Ends `log on`: the log must not reach a console that is gone (the app logs while it shuts down).
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    /// Adds a command available to every console (subsystems call this from static initialisers).
    static bool addCommand(const std::string& name, ConsoleCommand command);
    /// Sets the guard of the clock's settable fields (the game's settings call this from a static
    /// initialiser); without one a value is set as given.
    static void guardTimeFields(TimeFieldGuard guard);

    /// Runs every line of a script; returns the number of errors reported.
    int runScript(std::istream& in);
    void runLine(const std::string& line);
    int errorCount() const { return errors_; }

    // For commands.
    SceneDirector& director() { return director_; }
    Scene& scene();
    void print(const nlohmann::ordered_json& j);
    /// Reports an error line and counts it (the run then exits with status 1).
    void error(const std::string& message);
    /// Sends the diagnostic log to this console as `{"log":...}` lines, or stops it. `level`, when given,
    /// is the lowest level sent while it is on (the log's own level comes back with `off`).
    void sendLog(bool on, std::optional<log::Level> level = std::nullopt);
    /// Runs one frame of the running scene.
    void frame();
    /// "@12", "@name" (a script alias) or "@Root/Child" (a path from the scene root) to an entity; reports
    /// an error and returns null when unknown.
    Entity* entityArg(const std::string& word);
    void alias(const std::string& name, Entity* e);
    /// How references print: an entity's id.
    nlohmann::ordered_json entityJson(const Entity* e) const;

  private:
    SceneDirector& director_;
    std::ostream& out_;
    bool logging_ = false;                  ///< `log on` sent the log here
    std::optional<log::Level> levelBefore_; ///< the log's level before `log on LEVEL` changed it
    int errors_ = 0;
    std::map<std::string, int> aliases_;
};

} // namespace destruct
