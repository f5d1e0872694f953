// BulletPhases: where a report's Bullet sub-steps spend their time, from Bullet's own profile zones.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace destruct::bench {

/// While one is alive, Bullet's profile zones (collision, islands, solver setup, passes and finish,
/// integration) are timed; `print` splits a sub-step by them beside the frames' whole time, so a report
/// says where the time goes without a profiler. One at a time: Bullet's zone hooks are process-wide.
class BulletPhases {
  public:
    BulletPhases();
    ~BulletPhases();
    BulletPhases(const BulletPhases&) = delete;
    BulletPhases& operator=(const BulletPhases&) = delete;

    /// One line: milliseconds per sub-step of each phase, and of the rest of `framesMs` (our layer and
    /// the game's own work).
    void print(double framesMs) const;

    void enter(const char* zone);
    void leave();

  private:
    struct Open {
        const char* zone;
        std::chrono::steady_clock::time_point since;
    };
    struct Total {
        double ms = 0;
        long calls = 0;
    };
    std::vector<Open> open_;
    std::map<std::string, Total> totals_; ///< by zone name, wherever it nests
    void (*previousEnter_)(const char*);
    void (*previousLeave_)();
};

} // namespace destruct::bench
