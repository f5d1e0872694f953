// Routine scheduling: resuming waits in the frame phases and ending routines safely.
#include "platform/scene/routine.h"

#include "platform/core/assert.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

#include <algorithm>
#include <exception>

namespace destruct {

// Runs inside the catch that surrounds the coroutine body, so rethrowing gives access to the
// exception. Since nothing escapes, the coroutine goes on to its final suspension and resume()
// sees it as done: a failed routine reads Done, not Cancelled.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::error(std::string("routine failed: ") + e.what());
    } catch (...) {
        log::error("routine failed with an unknown error");
    }
}

void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineState& s = *h.promise().state;
    const Clock& c = s.scheduler->clock();
    s.status = RoutineStatus::Waiting;
    s.wait = kind;
    s.suspendFrame = c.frameCount;
    // The deadline is absolute on the clock of its kind: waiting 2 seconds at game time 10 gives
    // wakeAt 12. Frame-based kinds leave wakeAt untouched.
    if (kind == WaitKind::GameSeconds) s.wakeAt = c.time + seconds;
    if (kind == WaitKind::RealSeconds) s.wakeAt = c.realtimeSinceStartup + seconds;
}

bool RoutineAwaiter::await_ready() const noexcept {
    // An empty handle or an already ended routine does not suspend the waiter at all.
    return !awaited || awaited->status == RoutineStatus::Done || awaited->status == RoutineStatus::Cancelled;
}

void RoutineAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineState& s = *h.promise().state;
    s.status = RoutineStatus::Waiting;
    s.wait = WaitKind::Routine;
    // Shares the state rather than the coroutine handle, so the outcome stays readable after the
    // awaited frame is destroyed and its entry swept.
    s.awaited = awaited;
    s.suspendFrame = s.scheduler->clock().frameCount;
}

void CompletionAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineState& s = *h.promise().state;
    s.status = RoutineStatus::Waiting;
    s.wait = WaitKind::Completion;
    s.completion = done;
    s.suspendFrame = s.scheduler->clock().frameCount;
}

RoutineScheduler::~RoutineScheduler() {
    // Entries hold plain coroutine handles, so frames still suspended must be destroyed here.
    // Setting the status first lets surviving RoutineHandles read Cancelled.
    for (auto& e : entries_) {
        if (e.handle) {
            e.state->status = RoutineStatus::Cancelled;
            e.handle.destroy();
        }
    }
}

RoutineHandle RoutineScheduler::start(Component* owner, Routine routine) {
    auto h = routine.release();
    if (!DESTRUCT_ASSERT(h, "a routine that was already started")) return {};
    auto state = h.promise().state;
    state->scheduler = this;
    entries_.push_back({h, owner, state});
    ++liveByOwner_[owner];
    // The first stretch runs before start() returns, so a routine that never waits is already Done
    // in the returned handle.
    resume(entries_.size() - 1);
    return RoutineHandle(state);
}

void RoutineScheduler::resume(size_t index) {
    // Copies, not references: the routine may start others, and that push_back can reallocate
    // entries_.
    auto h = entries_[index].handle;
    auto state = entries_[index].state;
    state->status = RoutineStatus::Running;
    state->wait = WaitKind::None;
    // Counts nested resumes. If a routine starts another, this goes 1, 2, 1, and the inner call
    // skips its sweep so the outer walk's indices hold.
    ++running_;
    h.resume();
    --running_;
    // The vector may have grown while the routine ran; look the entry up again by its state.
    if (state->cancelRequested || h.done()) {
        state->status = state->cancelRequested ? RoutineStatus::Cancelled : RoutineStatus::Done;
        for (auto& e : entries_)
            if (e.state == state && e.handle) end(e);
    }
    if (running_ == 0) sweep();
}

bool RoutineScheduler::due(const RoutineState& s, bool endOfFrame) const {
    if (s.status != RoutineStatus::Waiting) return false;
    // The frame check below is skipped here, so a wait begun earlier in this same frame can be
    // met.
    if (endOfFrame) return s.wait == WaitKind::EndOfFrame;
    // A routine never resumes in the routine phase of the frame in which it began to wait.
    if (s.suspendFrame >= clock_.frameCount) return false;
    switch (s.wait) {
    case WaitKind::NextFrame:
        return true;
    case WaitKind::GameSeconds:
        return timeReached(clock_.time, s.wakeAt, clock_.deltaTime);
    case WaitKind::RealSeconds:
        return timeReached(clock_.realtimeSinceStartup, s.wakeAt, clock_.unscaledDeltaTime);
    case WaitKind::Routine:
        // Cancellation also releases the waiter. If the awaited routine ends earlier in this walk,
        // a later entry can resume in the same pass; an earlier entry has to wait for the next
        // one.
        return !s.awaited || s.awaited->status == RoutineStatus::Done ||
               s.awaited->status == RoutineStatus::Cancelled;
    case WaitKind::Completion:
        return !s.completion || *s.completion;
    default:
        return false;
    }
}

void RoutineScheduler::resumeTimed() {
    // Routines that end during the walk are swept after it, so no entry shifts under the index.
    ++running_;
    // The count is fixed up front: routines started during the walk have already run their first
    // stretch in start().
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (entries_[i].handle && due(*entries_[i].state, false)) resume(i);
    }
    --running_;
    sweep();
}

void RoutineScheduler::resumeEndOfFrame() {
    ++running_;
    // Each entry is visited at most once, so a routine that loops on endOfFrame() advances one
    // step per call instead of spinning here.
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (entries_[i].handle && due(*entries_[i].state, true)) resume(i);
    }
    --running_;
    sweep();
}

void RoutineScheduler::stop(const RoutineHandle& handle) {
    auto& target = handle.state();
    if (!target) return;
    for (auto& e : entries_) {
        if (e.state != target || !e.handle) continue;
        // Destroying a coroutine that is not suspended is undefined behaviour, so a routine
        // stopping itself is only flagged; resume() ends it once control returns.
        if (e.state->status == RoutineStatus::Running) {
            // It is on the stack right now: it ends when it next suspends.
            e.state->cancelRequested = true;
            continue;
        }
        e.state->status = RoutineStatus::Cancelled;
        end(e);
    }
    if (running_ == 0) sweep();
}

void RoutineScheduler::end(Entry& e) {
    auto it = liveByOwner_.find(e.owner);
    // Erasing the key at zero keeps the early exit in stopOwner() accurate: two live routines go
    // to 1, then the key disappears.
    if (it != liveByOwner_.end() && --it->second == 0) liveByOwner_.erase(it);
    e.handle.destroy();
    // The empty handle marks the entry as dead for the walks and for sweep().
    e.handle = {};
}

void RoutineScheduler::stopOwner(const Component* owner) {
    if (!liveByOwner_.contains(owner)) return;
    // Handles are collected first because stop() may sweep, which would invalidate an iteration
    // over entries_.
    std::vector<RoutineHandle> mine;
    for (auto& e : entries_) {
        if (e.owner == owner && e.handle) mine.emplace_back(e.state);
    }
    for (auto& h : mine)
        stop(h);
}

void RoutineScheduler::sweep() {
    if (running_ != 0) return;
    // remove_if keeps the remaining entries in order, so routines continue to resume in the order
    // they were started.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle; }),
                   entries_.end());
}

} // namespace destruct
