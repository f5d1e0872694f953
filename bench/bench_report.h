// Figure reports: a benchmark that prints its own figures (means, percentiles, ratios) in one run.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace destruct {
class Scene;
}

namespace destruct::bench {

using Report = std::function<void()>;
/// Registers a report by name; returns true so it can initialise a static.
bool addReport(const std::string& name, Report run);

/// Loads the game's assets once per run, quietly, printing any problem they have.
void loadGameContent();

/// The machine's one-minute load average, printed beside every figure: the machine is shared.
double loadAverage();

/// Every body's pose folded into one number: a change meant to leave the simulation as it was must leave
/// it as it was.
uint64_t endState(Scene& scene);

/// Times of repeated steps, in milliseconds.
struct StepTimes {
    std::vector<double> ms;
    double mean() const { return std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size()); }
    double p95() const {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[size_t(double(s.size() - 1) * 0.95)];
    }
};

/// How long one call of `f` takes, in milliseconds.
template <class F> double timeMs(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace destruct::bench
