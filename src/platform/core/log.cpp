// Debug log sink: stderr or a file, plus one optional listener.
#include "platform/core/log.h"

#include <cstdio>
#include <fstream>

namespace destruct::log {
namespace {
// Keeps all log settings in one shared State and sends each line that passes the level to the open
// file, or else to stderr unless quiet is set. The listener gets the line after that, even when
// quiet has kept it off stderr.
struct State {
    Level level = Level::Info;
    std::ofstream file;
    bool quiet = false;
    std::function<void(Level, const std::string&)> listener;
    bool inListener = false;
};
// Created on first use, so code that logs during static initialisation finds it ready.
State& state() {
    static State s;
    return s;
}
} // namespace

void setLevel(Level level) {
    state().level = level;
}

// An empty path goes back to stderr, and so do later lines when opening fails, because the
// previous file is already closed.
bool setFile(const std::string& path) {
    auto& s = state();
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void setListener(std::function<void(Level, const std::string&)> listener) {
    state().listener = std::move(listener);
}

void setQuiet(bool quiet) {
    state().quiet = quiet;
}

const char* levelName(Level level) {
    switch (level) {
    case Level::Debug:
        return "debug";
    case Level::Info:
        return "info";
    case Level::Warning:
        return "warning";
    case Level::Error:
        return "error";
    }
    return "?";
}

void write(Level level, const std::string& line) {
    auto& s = state();
    if (level < s.level) return;
    if (s.file.is_open()) {
        s.file << '[' << levelName(level) << "] " << line << '\n';
        s.file.flush();
    } else if (!s.quiet) {
        std::fprintf(stderr, "[%s] %s\n", levelName(level), line.c_str());
    }
    // A line logged from inside the listener is still written out but not passed to it again,
    // which would recurse without end.
    if (s.listener && !s.inListener) {
        s.inListener = true;
        s.listener(level, line);
        s.inListener = false;
    }
}

} // namespace destruct::log
