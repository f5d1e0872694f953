// Weld loads inside chunks: the stress solver's cost a sub-step over 6,000 welds, and how far a few
// passes a step stay from the converged loads while the loads keep changing.
#include "bench_report.h"

#include "platform/physics/internal/stress_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace destruct::bench {
namespace {

using physics::StressBond;
using physics::StressNode;
using physics::StressSolver;

constexpr float kStep = 1.0f / 60 / 3; // a sub-step at time scale 1
constexpr int kSide = 4;               // 4 x 4 x 4 stone blocks a chunk, on 16 supports beneath
constexpr int kChunks = 38;            // 38 x 160 = 6,080 welds
constexpr int kWarmUp = 60, kMeasured = 600;

struct Chunk {
    std::vector<StressNode> nodes;
    std::vector<StressBond> bonds;
};

int blockIndex(int x, int y, int z) {
    return (y * kSide + z) * kSide + x;
}

Chunk stoneChunk() {
    Chunk c;
    for (int y = 0; y < kSide; ++y)
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x)
                c.nodes.push_back({{float(x), float(y) + 1, float(z)}, 2, 2.0f / 6, {0, -2 * 9.81f, 0}, {}});
    for (int z = 0; z < kSide; ++z) // the chunk below holds the bottom layer
        for (int x = 0; x < kSide; ++x)
            c.nodes.push_back({{float(x), 0, float(z)}, 0, 0, {}, {}});
    auto weld = [&](int a, int b) {
        Vec3 n = (c.nodes[b].position - c.nodes[a].position).normalized();
        c.bonds.push_back({a, b, (c.nodes[a].position + c.nodes[b].position) * 0.5f, n});
    };
    for (int y = 0; y < kSide; ++y)
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                int i = blockIndex(x, y, z);
                if (x + 1 < kSide) weld(i, blockIndex(x + 1, y, z));
                if (z + 1 < kSide) weld(i, blockIndex(x, y, z + 1));
                if (y + 1 < kSide) weld(i, blockIndex(x, y + 1, z));
                if (y == 0) weld(kSide * kSide * kSide + z * kSide + x, i);
            }
    return c;
}

/// Weight on every block and a push on one top corner that swings from step to step, as contacts do.
void load(StressSolver& s, const Chunk& c, int chunk, int step) {
    for (size_t i = 0; i < c.nodes.size(); ++i) {
        StressNode n = c.nodes[i];
        if (i == size_t(blockIndex(kSide - 1, kSide - 1, 0)))
            n.force += Vec3{1, 0, 0.5f} * (40.0f * (1 + std::sin(float(step) * 0.05f + float(chunk))));
        s.setNode(int(i), n);
    }
}

void run(int passes) {
    Chunk c = stoneChunk();
    std::vector<StressSolver> solvers(kChunks), exact(kChunks);
    for (int i = 0; i < kChunks; ++i) {
        solvers[i].reset(int(c.nodes.size()), c.bonds);
        exact[i].reset(int(c.nodes.size()), c.bonds);
    }
    StepTimes times;
    double forceError = 0, momentError = 0, forceScale = 0, momentScale = 0;
    for (int step = 0; step < kWarmUp + kMeasured; ++step) {
        double ms = timeMs([&] {
            for (int i = 0; i < kChunks; ++i) {
                load(solvers[i], c, i, step);
                solvers[i].solve(passes, kStep);
            }
        });
        if (step < kWarmUp) continue;
        times.ms.push_back(ms);
        for (int i = 0; i < kChunks; ++i) { // the same loads solved to convergence, for the error
            load(exact[i], c, i, step);
            exact[i].solve(200, kStep);
            for (int k = 0; k < int(c.bonds.size()); ++k) {
                const physics::BondLoad &a = solvers[i].load(k), &b = exact[i].load(k);
                forceScale = std::max(forceScale, double(b.pull + b.shear));
                momentScale = std::max(momentScale, double(b.moment));
                forceError = std::max(forceError, double(std::fabs(a.pull + a.shear - b.pull - b.shear)));
                momentError = std::max(momentError, double(std::fabs(a.moment - b.moment)));
            }
        }
    }
    double fastest = *std::min_element(times.ms.begin(), times.ms.end());
    std::printf("  %2d passes: %.3f ms a solve of %d welds (p95 %.3f, fastest %.3f); worst error, pull and "
                "shear %.1f N of "
                "%.1f, moment %.1f N m of %.1f   load %.2f\n",
                passes, times.mean(), kChunks * int(c.bonds.size()), times.p95(), fastest, forceError,
                forceScale, momentError, momentScale, loadAverage());
}
const bool kReport = addReport("stress", [] {
    for (int passes : {1, 2, 4, 8})
        run(passes);
});

} // namespace
} // namespace destruct::bench
