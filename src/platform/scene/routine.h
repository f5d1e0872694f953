// Timed routines: C++20 coroutines owned by a component, waiting on game or real seconds, the next
// frame, the end of the frame, another routine or an outside completion (a web request).
#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace destruct {

class Component;
struct Clock;
class RoutineScheduler;

enum class RoutineStatus { Running, Waiting, Done, Cancelled };
enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Routine, Completion };

/// Something outside the scene (a web request) finishes later; routines can wait for it.
class Completion {
  public:
    Completion() : done_(std::make_shared<bool>(false)) {}
    void complete() { *done_ = true; }
    bool done() const { return *done_; }
    /// The shared flag a waiting routine watches.
    const std::shared_ptr<bool>& flag() const { return done_; }

  private:
    std::shared_ptr<bool> done_;
};

struct RoutineState {
    RoutineStatus status = RoutineStatus::Running;
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;        ///< game or real seconds, by wait kind
    int64_t suspendFrame = 0; ///< frame in which it began to wait
    std::shared_ptr<RoutineState> awaited;
    std::shared_ptr<bool> completion;
    RoutineScheduler* scheduler = nullptr;
    bool cancelRequested = false; ///< stopped while on the stack; ends at its next suspension
};

/// Observes a routine; never keeps it alive. Reads Done once it ended, Cancelled once stopped.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    RoutineStatus status() const { return state_ ? state_->status : RoutineStatus::Done; }
    bool finished() const { return status() == RoutineStatus::Done || status() == RoutineStatus::Cancelled; }
    bool valid() const { return state_ != nullptr; }
    const std::shared_ptr<RoutineState>& state() const { return state_; }

  private:
    std::shared_ptr<RoutineState> state_;
};

/// The return type of every routine coroutine: `Routine fuse() { co_await waitSeconds(2); ... }`.
class Routine {
  public:
    struct promise_type {
        std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

  private:
    friend class RoutineScheduler;
    explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
    std::coroutine_handle<promise_type> release() {
        auto h = h_;
        h_ = {};
        return h;
    }
    std::coroutine_handle<promise_type> h_;
};

/// Records what the suspended routine waits for; the scheduler resumes it when that is met.
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct RoutineAwaiter {
    std::shared_ptr<RoutineState> awaited;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct CompletionAwaiter {
    std::shared_ptr<bool> done;
    bool await_ready() const noexcept { return *done; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

/// Waits `s` seconds of game time (stands still while the time scale is 0).
inline WaitAwaiter waitSeconds(double s) {
    return {WaitKind::GameSeconds, s};
}
/// Waits `s` seconds of real time, whatever the time scale.
inline WaitAwaiter waitRealSeconds(double s) {
    return {WaitKind::RealSeconds, s};
}
/// Resumes in the routine phase of the next frame.
inline WaitAwaiter nextFrame() {
    return {WaitKind::NextFrame, 0};
}
/// Resumes at the end of the current frame, after rendering.
inline WaitAwaiter endOfFrame() {
    return {WaitKind::EndOfFrame, 0};
}
/// Resumes once the other routine is done or cancelled.
inline RoutineAwaiter waitFor(const RoutineHandle& other) {
    return {other.state()};
}
/// Resumes in the routine phase after the completion is completed.
inline CompletionAwaiter waitFor(const Completion& c) {
    return {c.flag()};
}

/// Runs the routines of one scene; owned by the scene.
class RoutineScheduler {
  public:
    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle start(Component* owner, Routine routine);
    void stop(const RoutineHandle& handle);
    void stopOwner(const Component* owner);
    /// Resumes routines whose frame, time, routine or completion wait is met.
    void resumeTimed();
    /// Resumes routines waiting for the end of the frame.
    void resumeEndOfFrame();
    size_t count() const { return entries_.size(); }
    const Clock& clock() const { return clock_; }

  private:
    struct Entry {
        std::coroutine_handle<Routine::promise_type> handle;
        const Component* owner;
        std::shared_ptr<RoutineState> state;
    };
    void resume(size_t index);
    bool due(const RoutineState& s, bool endOfFrame) const;
    /// Destroys the entry's frame; the entry itself goes at the next sweep.
    void end(Entry& e);
    void sweep();

    const Clock& clock_;
    std::vector<Entry> entries_;
    // Live routines of each owner, so a component without routines is stopped without a search.
    std::unordered_map<const Component*, int> liveByOwner_;
    int running_ = 0;
};

} // namespace destruct
