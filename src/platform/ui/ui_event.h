// UiEvent: a widget's list of listeners (click, value changed, end of edit) that game code binds.
#pragma once

#include "platform/scene/object.h"

#include <functional>
#include <memory>
#include <vector>

namespace destruct {

/// Listeners run in the order they were added. Invoking works on a snapshot, so a listener may add or
/// remove listeners (or destroy the widget) without disturbing the current call.
template <class... Args> class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;

    /// Adds a listener; returns an id for removeListener.
    int addListener(Listener fn) { return add(std::move(fn), nullptr); }
    /// Adds a listener that is skipped (and dropped) once `owner` is destroyed.
    int addListener(const Object& owner, Listener fn) { return add(std::move(fn), owner.liveness()); }
    void removeListener(int id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    void removeAllListeners() { entries_.clear(); }
    size_t listenerCount() const { return entries_.size(); }

    void invoke(Args... args) {
        std::erase_if(entries_, [](const Entry& e) { return e.owner && !e.owner->alive; });
        std::vector<Entry> snapshot = entries_;
        for (const Entry& e : snapshot)
            if (!e.owner || e.owner->alive) (*e.fn)(args...);
    }

  private:
    struct Entry {
        int id;
        std::shared_ptr<Listener> fn;
        std::shared_ptr<Liveness> owner; ///< null: always called
    };
    int add(Listener fn, std::shared_ptr<Liveness> owner) {
        entries_.push_back({++nextId_, std::make_shared<Listener>(std::move(fn)), std::move(owner)});
        return nextId_;
    }

    std::vector<Entry> entries_;
    int nextId_ = 0;
};

} // namespace destruct
