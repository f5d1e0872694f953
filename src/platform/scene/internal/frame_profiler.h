// FrameProfiler: real frame times and where each frame's time goes, for the console's `stat`.
#pragma once

#include "platform/scene/scene.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace destruct {

/// Measures every frame the scene runs. `stat` shows its figures since the last `reset`: frame times
/// (mean, p50, p95, p99, max) and the mean milliseconds of each phase of a frame. Counters other systems
/// report under "total.NAME" (since the scene began) are shown as NAME, counted since the reset.
class FrameProfiler : public SceneSystem {
  public:
    enum Phase { kFixedUpdate, kPhysics, kUpdate, kRender, kSweep, kPhaseCount };

    explicit FrameProfiler(Scene& scene);
    /// Last, so its figures see every other system's counters.
    int order() const override { return 1 << 30; }
    void addStats(std::map<std::string, double>& stats) const override;

    void beginFrame();
    /// Charges the time since the last mark to `p`.
    void lap(Phase p);
    void endFrame();
    /// Forgets the frames so far and counts the totals from now.
    void reset();
    int frames() const { return frames_; }
    /// The frame time under which a share `q` (0 to 1) of the frames fell, in ms (1 % resolution).
    double percentileMs(double q) const;

  private:
    using Clock = std::chrono::steady_clock;
    Scene& scene_;
    Clock::time_point start_, mark_;
    bool open_ = false;
    int frames_ = 0;
    double totalMs_ = 0, maxMs_ = 0;
    std::array<double, kPhaseCount> phaseMs_{};
    std::vector<uint32_t> histogram_; // log-spaced bins of 1 %, from 0.01 ms
    std::map<std::string, double> baseline_;
    mutable bool resetting_ = false; // reading the raw totals
};

} // namespace destruct
