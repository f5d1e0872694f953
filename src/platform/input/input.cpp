// Input: turning queued touch reports into per-frame touch phases.
#include "platform/input/input.h"

#include "platform/core/log.h"
#include "platform/core/math.h"

#include <algorithm>
#include <set>

namespace destruct {

// Holds touch and key reports in queues until beginFrame turns them into the state of one frame.
// pushTouch and pushKey only append; beginFrame runs applyKeys for the keys, then hands touch
// reports to apply. A report that follows too soon on a change of the same finger or key stays
// queued in order, so a quick tap still shows its press and its release in separate frames. The
// axes bypass the queues: setAxis takes effect at once, and beginFrame leaves them alone.
const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began:
        return "began";
    case TouchPhase::Moved:
        return "moved";
    case TouchPhase::Stationary:
        return "stationary";
    case TouchPhase::Ended:
        return "ended";
    case TouchPhase::Canceled:
        return "canceled";
    }
    return "?";
}

void Input::beginFrame(Scene&) {
    cancelDown_ = pendingCancel_;
    pendingCancel_ = false;
    wheel_ = pendingWheel_;
    pendingWheel_ = 0;
    applyKeys();
    chords_ = std::move(pendingChords_);
    pendingChords_.clear();
    clicks_ = std::move(pendingClicks_);
    pendingClicks_.clear();
    // Finished touches must go before new reports are applied, or a queued Down reusing the finger
    // id would find the old touch and count as a move. Erasing the claim keeps it from passing to
    // that new touch.
    std::erase_if(touches_, [this](const Touch& t) {
        const bool over = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        if (over) claimed_.erase(t.fingerId);
        return over;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // A finger that began or ended this frame takes no further reports until the next one.
    std::vector<int> settled;
    // Down, Move and Up queued together give Began now; the other two wait and give Ended next
    // frame, with the move in its delta.
    std::vector<Report> later;
    for (const Report& r : pending_)
        if (std::find(settled.begin(), settled.end(), r.fingerId) != settled.end() || !apply(r, settled))
            later.push_back(r);
    pending_ = std::move(later);
}

// The pointer is into touches_, so use it before the list changes.
Touch* Input::find(int fingerId) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

bool Input::apply(const Report& r, std::vector<int>& settled) {
    Touch* t = find(r.fingerId);
    if (r.action == TouchAction::Down && !t) {
        touches_.push_back({r.fingerId, r.position, {}, TouchPhase::Began});
        settled.push_back(r.fingerId);
        return true;
    }
    // Moves and ends of a finger that is not down are stray reports (a press that began off the window).
    if (!t) return true;
    // Sums all reports of the frame: from x 10, moves to 14 and 20 give 4 + 6 = 10.
    t->deltaPosition += r.position - t->position;
    t->position = r.position;
    if (r.action == TouchAction::Up || r.action == TouchAction::Cancel) {
        t->phase = r.action == TouchAction::Up ? TouchPhase::Ended : TouchPhase::Canceled;
        settled.push_back(r.fingerId);
    } else if (t->phase != TouchPhase::Began) {
        t->phase = TouchPhase::Moved;
    }
    return true;
}

void Input::applyKeys() {
    pressed_.clear();
    // A key whose state changed this frame takes its next change in a later frame.
    std::set<std::string> settled;
    // Down, up, down of one key in a single frame spreads over three frames.
    std::vector<std::pair<std::string, bool>> later;
    for (const auto& [name, down] : pendingKeys_) {
        if (settled.count(name)) {
            later.emplace_back(name, down);
            continue;
        }
        bool wasHeld = held_.count(name) != 0;
        // Repeats of the current state are dropped, so a key already held does not enter pressed_
        // again.
        if (down == wasHeld) continue;
        settled.insert(name);
        if (down) {
            held_.insert(name);
            pressed_.insert(name);
        } else {
            held_.erase(name);
        }
    }
    pendingKeys_ = std::move(later);
}

void Input::pushKey(const std::string& name, bool down) {
    pendingKeys_.emplace_back(name, down);
}

void Input::pushTouch(TouchAction action, Vec2 position, int fingerId) {
    pending_.push_back({action, position, fingerId});
}

float Input::axis(const std::string& name) const {
    if (name == "Horizontal") return horizontal_;
    if (name == "Vertical") return vertical_;
    static std::set<std::string> warned;
    // insert reports true only for a new name, so each unknown axis is logged once rather than at
    // every read.
    if (warned.insert(name).second) log::warn("unknown input axis \"" + name + "\"");
    return 0;
}

bool Input::setAxis(const std::string& name, float value) {
    // NaN has no place in the range, so it becomes 0; 1.7 becomes 1.
    value = std::isnan(value) ? 0.0f : clamp(value, -1.0f, 1.0f);
    if (name == "Horizontal")
        horizontal_ = value;
    else if (name == "Vertical")
        vertical_ = value;
    else
        return false;
    return true;
}

} // namespace destruct
