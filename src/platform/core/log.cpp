// The log over spdlog: time-stamped lines to stderr (the journal reads it) or a file, safe from any thread,
// plus one optional listener (the console's `log on`).
#include "platform/core/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace destruct::log {
namespace {

spdlog::level::level_enum toSpd(Level level) {
    switch (level) {
    case Level::Debug:
        return spdlog::level::debug;
    case Level::Info:
        return spdlog::level::info;
    case Level::Warning:
        return spdlog::level::warn;
    case Level::Error:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}

struct State {
    std::mutex mutex; ///< guards the sinks' set-up and the listener, never held while a line is written
    std::atomic<Level> level{Level::Info};
    bool quiet = false;
    std::shared_ptr<spdlog::sinks::sink> stderrSink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    std::shared_ptr<spdlog::sinks::sink> fileSink;
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<std::function<void(Level, const std::string&)>> listener;

    State() { rebuild(); }
    /// A file takes the lines instead of stderr; quiet leaves stderr out.
    void rebuild() {
        std::vector<spdlog::sink_ptr> sinks;
        if (fileSink)
            sinks.push_back(fileSink);
        else if (!quiet)
            sinks.push_back(stderrSink);
        auto made = std::make_shared<spdlog::logger>("destruct", sinks.begin(), sinks.end());
        made->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        made->set_level(spdlog::level::trace); // the level is ours, so the listener sees the same lines
        made->flush_on(spdlog::level::trace);  // a crash must not take the last lines with it
        std::atomic_store(&logger, made);
    }
};
State& state() {
    static State s;
    return s;
}
thread_local bool inListener = false;
} // namespace

void setLevel(Level level) {
    state().level = level;
}

Level currentLevel() {
    return state().level;
}

bool setFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.fileSink.reset();
    bool opened = true;
    if (!path.empty()) {
        try {
            s.fileSink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
        } catch (const spdlog::spdlog_ex&) {
            opened = false;
        }
    }
    s.rebuild();
    return opened;
}

void setListener(std::function<void(Level, const std::string&)> listener) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.listener = listener
                     ? std::make_shared<std::function<void(Level, const std::string&)>>(std::move(listener))
                     : nullptr;
}

void setQuiet(bool quiet) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
    s.rebuild();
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

std::optional<Level> levelNamed(const std::string& name) {
    for (Level l : {Level::Debug, Level::Info, Level::Warning, Level::Error})
        if (name == levelName(l)) return l;
    return std::nullopt;
}

void write(Level level, const std::string& line) {
    auto& s = state();
    if (level < s.level) return;
    std::atomic_load(&s.logger)->log(toSpd(level), "{}", line);
    std::shared_ptr<std::function<void(Level, const std::string&)>> listener;
    {
        std::lock_guard lock(s.mutex);
        listener = s.listener;
    }
    // A listener that logs (the console printing) must not hear its own lines.
    if (listener && !inListener) {
        inListener = true;
        (*listener)(level, line);
        inListener = false;
    }
}

} // namespace destruct::log
