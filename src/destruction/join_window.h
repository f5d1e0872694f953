// JoinWindow: the end of a block's or fragment's welding window, judged by the time a step fell due in.
#pragma once

#include <algorithm>
#include <limits>

namespace destruct {

/// Kept beside a component's own open flag (`cancolid`), which its window routine clears in frame time.
/// A step's events may be told frames after the step fell due (sub-steps spread over frames), under the
/// clock of that frame; judged by that clock, a contact finds the window as it was when its step ran.
struct JoinWindow {
    double end = std::numeric_limits<double>::infinity(); ///< clock time the window closes at
    bool lapsed = false; ///< the flag was cleared by the window's routine, by nothing else since

    /// The routine's close: the flag goes, and steps due before `end` still find the window open.
    void lapse(bool& flag) {
        if (!flag) return;
        flag = false;
        lapsed = true;
    }
    /// Closes the window for good (the contact limit, or code closing it).
    void close(bool& flag) {
        flag = false;
        lapsed = false;
    }
    /// Whether events told under clock time `now` (frame delta `delta`) find the window open. The end
    /// counts as reached as the routine's wait would count it, within a thousandth of the frame.
    bool openAt(bool flag, double now, float delta) const {
        if (!flag && !lapsed) return false;
        return now + std::max(1e-9, 1e-3 * double(delta)) < end;
    }
};

} // namespace destruct
