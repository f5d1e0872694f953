// ConsoleOverlay: the in-game console behind the back-quote key, running the same commands as --exec.
#pragma once

#include "platform/scene/console.h"

#include <sstream>
#include <string>
#include <vector>

namespace destruct {

class SceneDirector;

/// An ImGui window over the top of the screen: the command lines and their JSON replies, and a prompt.
class ConsoleOverlay {
  public:
    explicit ConsoleOverlay(SceneDirector& director);

    void toggle();
    bool visible() const { return visible_; }
    /// Runs one command line as a script line would run, and keeps its reply for the log.
    void run(const std::string& line);
    /// Queues the window into the current ImGui frame (nothing while hidden).
    void draw();
    const std::string& log() const { return log_; }

  private:
    std::ostringstream out_;
    Console console_;
    std::string log_;
    std::vector<std::string> history_;
    char input_[1024] = {};
    bool visible_ = false;
    bool focusPrompt_ = false;
    bool scrollDown_ = false;
};

} // namespace destruct
