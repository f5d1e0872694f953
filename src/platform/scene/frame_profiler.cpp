// FrameProfiler: frame-time histogram, phase split and counters since the last reset.
#include "platform/scene/internal/frame_profiler.h"

#include <algorithm>
#include <cmath>

namespace destruct {
namespace {

// Gathers real frame times in a histogram of logarithmic bins and splits each frame among its
// phases. A frame runs from beginFrame through a lap after each phase to endFrame, and addStats
// turns the sums into means and percentiles. Running totals from other systems are shown relative
// to a baseline that reset records.
constexpr double kSmallestMs = 0.01;
constexpr double kBinRatio = 1.01;
const double kLogRatio = std::log(kBinRatio);
constexpr size_t kBins = 1800; // up to about 10 minutes a frame
constexpr const char* kTotalPrefix = "total.";
// Indexed by Phase, so the order must match the enum.
const char* const kPhaseNames[FrameProfiler::kPhaseCount] = {"fixedUpdate", "physics", "update", "render",
                                                             "sweep"};

// Bin 0 takes everything up to 0.01 ms, and the negated test sends NaN there too. For 0.02 ms the
// logarithm gives 69.66, so bin 70, whose upper edge is about 0.0201 ms.
size_t binOf(double ms) {
    if (!(ms > kSmallestMs)) return 0;
    return std::min(kBins - 1, size_t(std::log(ms / kSmallestMs) / kLogRatio) + 1);
}

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

FrameProfiler::FrameProfiler(Scene& scene) : scene_(scene), histogram_(kBins, 0) {}

void FrameProfiler::beginFrame() {
    start_ = mark_ = Clock::now();
    open_ = true;
}

// Time after the last lap counts towards the frame but no phase.
void FrameProfiler::lap(Phase p) {
    Clock::time_point now = Clock::now();
    phaseMs_[p] += std::chrono::duration<double, std::milli>(now - mark_).count();
    mark_ = now;
}

void FrameProfiler::endFrame() {
    if (!open_) return;
    open_ = false;
    double ms = msSince(start_);
    ++frames_;
    totalMs_ += ms;
    maxMs_ = std::max(maxMs_, ms);
    ++histogram_[binOf(ms)];
}

void FrameProfiler::reset() {
    frames_ = 0;
    totalMs_ = maxMs_ = 0;
    phaseMs_.fill(0);
    std::fill(histogram_.begin(), histogram_.end(), 0u);
    baseline_.clear();
    // While this is set addStats returns at once, leaving the "total." keys in place to be copied
    // as the baseline.
    resetting_ = true;
    for (auto& [key, value] : scene_.stats())
        if (key.starts_with(kTotalPrefix)) baseline_[key] = value;
    resetting_ = false;
}

double FrameProfiler::percentileMs(double q) const {
    if (frames_ == 0) return 0;
    // The rank is rounded up: the median of 5 frames is the third fastest. It is raised to at
    // least 1 below, or q = 0 would stop at an empty first bin.
    auto rank = uint64_t(std::ceil(std::clamp(q, 0.0, 1.0) * double(frames_)));
    uint64_t seen = 0;
    for (size_t i = 0; i < kBins; ++i) {
        seen += histogram_[i];
        // A bin's upper edge, never above the slowest frame seen.
        if (seen >= std::max<uint64_t>(rank, 1))
            return std::min(maxMs_, kSmallestMs * std::pow(kBinRatio, double(i)));
    }
    return maxMs_;
}

void FrameProfiler::addStats(std::map<std::string, double>& stats) const {
    if (resetting_) return;
    for (auto it = stats.begin(); it != stats.end();) {
        if (!it->first.starts_with(kTotalPrefix)) {
            ++it;
            continue;
        }
        auto base = baseline_.find(it->first);
        // With a baseline of 480, "total.draws" at 500 becomes "draws" at 20. Inserting into a map
        // leaves `it` valid.
        stats[it->first.substr(std::char_traits<char>::length(kTotalPrefix))] =
            it->second - (base == baseline_.end() ? 0 : base->second);
        it = stats.erase(it);
    }
    // At least 1, so the means are 0 rather than a division by zero before the first frame.
    double n = std::max(frames_, 1);
    stats["profiledFrames"] = frames_;
    stats["frameMsMean"] = totalMs_ / n;
    stats["frameMsP50"] = percentileMs(0.5);
    stats["frameMsP95"] = percentileMs(0.95);
    stats["frameMsP99"] = percentileMs(0.99);
    stats["frameMsMax"] = maxMs_;
    for (int p = 0; p < kPhaseCount; ++p)
        stats[std::string("phaseMs.") + kPhaseNames[p]] = phaseMs_[size_t(p)] / n;
}

} // namespace destruct
