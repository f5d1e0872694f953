// Reporting broken contracts: abort in debug and test builds, log once per call site in release builds.
#include "platform/core/assert.h"

#include "platform/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace destruct::contract {
namespace {

#ifdef NDEBUG
constexpr OnBreach kBuildDefault = OnBreach::LogOnce;
#else
constexpr OnBreach kBuildDefault = OnBreach::Abort;
#endif

std::atomic<OnBreach> gMode{kBuildDefault};

} // namespace

OnBreach onBreach() {
    return gMode.load();
}

void setOnBreach(OnBreach mode) {
    gMode.store(mode);
}

bool breached(const char* file, int line, const char* condition, const char* message,
              std::atomic<bool>& reported) {
    if (gMode.load() == OnBreach::Abort) {
        // Straight to stderr: the log may be quiet or sent to a file, and this is the last word.
        std::fprintf(stderr, "%s:%d: contract broken: %s (%s)\n", file, line, message, condition);
        std::fflush(stderr);
        std::abort();
    }
    if (!reported.exchange(true))
        log::error(std::string(file) + ":" + std::to_string(line) + ": contract broken: " + message + " (" +
                   condition + "); later breaches here are not logged");
    return false;
}

} // namespace destruct::contract
