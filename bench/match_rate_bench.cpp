// Workshop match rate: 2,000 local records against a 2,000-record server copy, shuffled, on the hash path.
#include "bench_report.h"

#include "builder/match_rate.h"
#include "maps/map_text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace destruct::bench {
namespace {

/// 2,000 records; `shift` moves a share of them so that roughly 90 % still match.
std::string records(unsigned seed, int shift) {
    std::vector<std::string> recs;
    // Record i sits on a 20 x 10 x 10 grid, x from -10 to 9, y from 11 to 20 and z from 0 to 9, so
    // no two share a place. Every tenth gets `shift` on x: 50 puts it at 40 or 50, outside the
    // grid, where it cannot land on another record's place.
    for (int i = 0; i < 2000; ++i)
        recs.push_back(
            maptext::recordText({i % 9, i % 4, float(i % 20) - 10 + (i % 10 == 0 ? float(shift) : 0),
                                 11.0f + float(i / 200), float((i / 20) % 10), 0, 0, 0, 1}));
    // The fixed seed repeats the order from run to run, while the two copies' different seeds put
    // equal records at different indexes.
    std::shuffle(recs.begin(), recs.end(), std::mt19937(seed));
    std::string s;
    for (auto& r : recs)
        s += r;
    // Appended after the shuffle so that the tail stays last.
    return s + maptext::tailText(0, -9.8f);
}

void BM_MatchRate2000(benchmark::State& state) {
    // Built before the loop, to keep text formatting out of the measured time.
    const std::string local = records(1, 0), server = records(2, 50);
    for (auto _ : state)
        benchmark::DoNotOptimize(workshopmatch::CheckMapMatch(local, server));
}
BENCHMARK(BM_MatchRate2000)->Unit(benchmark::kMillisecond);

const bool kReport = addReport("match_rate", [] {
    const std::string local = records(1, 0), server = records(2, 50);
    constexpr int kRuns = 50;
    double worst = 0, total = 0;
    float r = 0;
    for (int i = 0; i < kRuns; ++i) {
        auto t = std::chrono::steady_clock::now();
        r = workshopmatch::CheckMapMatch(local, server);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
        total += ms;
        worst = std::max(worst, ms);
    }
    std::printf("match rate, 2,000 vs 2,000 records (%s): mean %.3f ms, worst %.3f ms (goal: under 5 ms)\n",
                workshopmatch::rateText(r).c_str(), total / kRuns, worst);
});

} // namespace
} // namespace destruct::bench
