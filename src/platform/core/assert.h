// DESTRUCT_ASSERT: the engine's contract checks. A debug or test build stops at a broken contract; a
// release build logs it once per call site and the caller takes its safe path.
#pragma once

#include <atomic>

namespace destruct::contract {

/// What a broken contract does.
enum class OnBreach {
    Abort,   // print file:line and the message, then abort (debug and test builds)
    LogOnce, // log the first breach at each call site and let the caller go on (release builds)
};

OnBreach onBreach();
/// For tests of the release behaviour in a debug build; everything else keeps the build's default.
void setOnBreach(OnBreach mode);

/// Reports a broken contract; returns false unless it aborts. `reported` is the call site's own flag.
bool breached(const char* file, int line, const char* condition, const char* message,
              std::atomic<bool>& reported);

} // namespace destruct::contract

/// Reads as `cond`: `if (!DESTRUCT_ASSERT(index < size, "index past the end")) return {};`
/// The lambda gives every call site its own once-only flag.
#define DESTRUCT_ASSERT(cond, msg)                                                                           \
    (static_cast<bool>(cond) ||                                                                              \
     ::destruct::contract::breached(__FILE__, __LINE__, #cond, (msg), []() -> std::atomic<bool>& {           \
         static std::atomic<bool> reported{false};                                                           \
         return reported;                                                                                    \
     }()))
