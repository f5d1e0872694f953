// StressSolver: weld loads in statically determinate chunks against the hand-worked answer, warm starts
// over steps, and a joint's load spread over its welds.
#include "platform/physics/internal/stress_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace destruct::physics {
namespace {

constexpr float kG = 9.81f;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kBlockMass = 2.0f;                         // a 1 m stone block
constexpr float kBlockInertia = kBlockMass / 6.0f;         // a cube's principal moment, m s^2 / 6
constexpr float kStoneWeldTorque = 1.5f * 105 * 1.2f * 1.125f; // the strongest a stone weld holds, N m

/// A straight row of 1 m blocks from `start` along `dir`, welded in a chain; nodes listed as `fixed`
/// are supports, the rest carry their weight.
struct Row {
    std::vector<StressNode> nodes;
    std::vector<StressBond> bonds;
};

Row blockRow(int count, Vec3 start, Vec3 dir, std::vector<int> fixed) {
    Row r;
    for (int i = 0; i < count; ++i) {
        StressNode n;
        n.position = start + dir * static_cast<float>(i);
        bool held = std::find(fixed.begin(), fixed.end(), i) != fixed.end();
        n.mass = held ? 0.0f : kBlockMass;
        n.inertia = held ? 0.0f : kBlockInertia;
        n.force = held ? Vec3{} : Vec3{0, -kBlockMass * kG, 0};
        r.nodes.push_back(n);
    }
    for (int i = 1; i < count; ++i)
        r.bonds.push_back({i - 1, i, start + dir * (static_cast<float>(i) - 0.5f), dir});
    return r;
}

void load(StressSolver& s, const Row& r) {
    s.reset(static_cast<int>(r.nodes.size()), r.bonds);
    for (size_t i = 0; i < r.nodes.size(); ++i)
        s.setNode(static_cast<int>(i), r.nodes[i]);
}

/// Steps the solver `steps` times at `passes` each; the residual of the last.
float settle(StressSolver& s, int steps, int passes) {
    float residual = 0;
    for (int i = 0; i < steps; ++i)
        residual = s.solve(passes, kStep);
    return residual;
}

TEST(StressSolver, PairPulledApartCarriesThePull) {
    StressSolver s;
    s.reset(2, {{0, 1, {0.5f, 0, 0}, {1, 0, 0}}});
    s.setNode(0, {{0, 0, 0}, 2, kBlockInertia, {-30, 0, 0}, {}});
    s.setNode(1, {{1, 0, 0}, 2, kBlockInertia, {30, 0, 0}, {}});
    s.solve(4, kStep);
    const BondLoad& l = s.load(0);
    EXPECT_NEAR(l.pull, 30, 0.3f);
    EXPECT_NEAR(l.compression, 0, 1e-3f);
    EXPECT_NEAR(l.shear, 0, 1e-3f);
    EXPECT_NEAR(l.moment, 0, 1e-3f);
    EXPECT_NEAR(l.force.x, -30, 0.3f) << "the weld holds b back";
}

TEST(StressSolver, ColumnOnASupportIsInCompressionOnly) {
    const int blocks = 8;
    StressSolver s;
    load(s, blockRow(blocks + 1, {0, 0, 0}, {0, 1, 0}, {0}));
    settle(s, 60, 8);
    for (int k = 0; k < blocks; ++k) {
        SCOPED_TRACE("bond " + std::to_string(k));
        const BondLoad& l = s.load(k);
        float above = static_cast<float>(blocks - k) * kBlockMass * kG;
        EXPECT_NEAR(l.compression, above, 0.02f * above);
        EXPECT_NEAR(l.pull, 0, 1e-3f);
        EXPECT_NEAR(l.shear, 0, 0.01f * above);
        EXPECT_NEAR(l.moment, 0, 0.01f * above);
    }
}

/// Blocks beyond a bond hang from it: its shear is their weight, its moment their weight times their
/// reach past its anchor.
void expectCantileverLoads(const StressSolver& s, const Row& r, int firstBond, int lastBond, float tolerance) {
    for (int k = firstBond; k <= lastBond; ++k) {
        SCOPED_TRACE("bond " + std::to_string(k));
        float weight = 0, moment = 0;
        for (size_t i = static_cast<size_t>(k) + 1; i < r.nodes.size(); ++i) {
            weight += r.nodes[i].mass * kG;
            moment += r.nodes[i].mass * kG * (r.nodes[i].position.x - r.bonds[k].anchor.x);
        }
        const BondLoad& l = s.load(k);
        EXPECT_NEAR(l.shear, weight, tolerance * weight);
        EXPECT_NEAR(l.moment, moment, tolerance * moment);
        EXPECT_NEAR(l.pull + l.compression, 0, tolerance * weight);
    }
}

TEST(StressSolver, CantileverCarriesItsWeightAndMomentAtTheRoot) {
    struct Case {
        int blocks;
        int steps, passes;
    };
    for (Case c : {Case{3, 20, 8}, Case{6, 60, 8}, Case{10, 120, 8}}) {
        SCOPED_TRACE(std::to_string(c.blocks) + " blocks");
        Row r = blockRow(c.blocks + 1, {0, 5, 0}, {1, 0, 0}, {0});
        StressSolver s;
        load(s, r);
        settle(s, c.steps, c.passes);
        expectCantileverLoads(s, r, 0, c.blocks - 1, 0.03f);
    }
}

TEST(StressSolver, DeckHeldAtOneEndPassesAStoneWeldsMoment) {
    Row r = blockRow(11, {0, 5, 0}, {1, 0, 0}, {0});
    StressSolver s;
    load(s, r);
    settle(s, 120, 8);
    float rootMoment = 0;
    for (int i = 1; i <= 10; ++i)
        rootMoment += kBlockMass * kG * (static_cast<float>(i) - 0.5f);
    EXPECT_NEAR(s.load(0).moment, rootMoment, 0.03f * rootMoment);
    EXPECT_GT(s.load(0).moment, 4 * kStoneWeldTorque);
}

TEST(StressSolver, DeckOnTwoSupportsIsSymmetric) {
    const int blocks = 10;
    Row r = blockRow(blocks + 2, {0, 5, 0}, {1, 0, 0}, {0, blocks + 1});
    StressSolver s;
    load(s, r);
    settle(s, 120, 8);
    float weight = blocks * kBlockMass * kG;
    const BondLoad& end = s.load(0);
    const BondLoad& mid = s.load(blocks / 2);
    EXPECT_NEAR(end.shear, weight / 2, 0.03f * weight);
    EXPECT_NEAR(s.load(blocks).shear, weight / 2, 0.03f * weight);
    EXPECT_NEAR(mid.shear, 0, 0.03f * weight);
    for (int k = 0; k <= blocks; ++k)
        EXPECT_NEAR(s.load(k).moment, s.load(blocks - k).moment, 0.03f * end.moment) << "bond " << k;
    // Whatever the supports' share of the moment, statics fixes the end's plus the middle's: the half
    // span's weight times the reach of its centre from the end anchor, less the support's shear lever.
    float halfSpan = 0;
    for (int i = 1; i <= blocks / 2; ++i)
        halfSpan += kBlockMass * kG * (static_cast<float>(i) - 0.5f);
    float statics = weight / 2 * (blocks / 2.0f) - halfSpan;
    EXPECT_NEAR(end.moment + mid.moment, statics, 0.03f * statics);
    EXPECT_GT(mid.moment, 0.1f * statics) << "the span bends in the middle too";
}

} // namespace
} // namespace destruct::physics
