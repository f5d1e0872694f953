// StressSolver: weld loads in statically determinate chunks against the hand-worked answer, warm starts
// over steps, and a joint's load spread over its welds.
#include "platform/physics/internal/stress_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace destruct::physics {
namespace {

constexpr float kG = 9.81f;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kBlockMass = 2.0f;                             // a 1 m stone block
constexpr float kBlockInertia = kBlockMass / 6.0f;             // a cube's principal moment, m s^2 / 6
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
    Row r = blockRow(blocks + 1, {0, 0, 0}, {0, 1, 0}, {0});
    // A weld between two supports carries nothing, whatever stands on them.
    r.nodes.push_back({{1, 0, 0}, 0, 0, {}, {}});
    r.bonds.push_back({0, blocks + 1, {0.5f, 0, 0}, {1, 0, 0}});
    StressSolver s;
    load(s, r);
    settle(s, 2, StressSolver::kPasses);
    EXPECT_EQ(s.load(blocks).force, Vec3{});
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
void expectCantileverLoads(const StressSolver& s, const Row& r, int firstBond, int lastBond,
                           float tolerance) {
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

/// A 4 x 4 x 4 chunk of blocks, each welded to its neighbours, on 16 supports beneath.
Row stoneChunk() {
    Row r;
    auto index = [](int x, int y, int z) { return (y * 4 + z) * 4 + x; };
    for (int y = 0; y < 4; ++y)
        for (int z = 0; z < 4; ++z)
            for (int x = 0; x < 4; ++x)
                r.nodes.push_back({{float(x), float(y) + 1, float(z)},
                                   kBlockMass,
                                   kBlockInertia,
                                   {0, -kBlockMass * kG, 0},
                                   {}});
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
            r.nodes.push_back({{float(x), 0, float(z)}, 0, 0, {}, {}});
    auto weld = [&](int a, int b) {
        Vec3 n = (r.nodes[b].position - r.nodes[a].position).normalized();
        r.bonds.push_back({a, b, (r.nodes[a].position + r.nodes[b].position) * 0.5f, n});
    };
    for (int y = 0; y < 4; ++y)
        for (int z = 0; z < 4; ++z)
            for (int x = 0; x < 4; ++x) {
                if (x < 3) weld(index(x, y, z), index(x + 1, y, z));
                if (z < 3) weld(index(x, y, z), index(x, y, z + 1));
                if (y < 3) weld(index(x, y, z), index(x, y + 1, z));
                if (y == 0) weld(64 + z * 4 + x, index(x, y, z));
            }
    return r;
}

TEST(StressSolver, ChunkOnItsSupportsCarriesItsWeightStraightDown) {
    // Every column of blocks stands on its own support: the loops between them must not invent loads.
    Row r = stoneChunk();
    StressSolver s;
    load(s, r);
    settle(s, 3, StressSolver::kPasses);
    for (int k = 0; k < s.bondCount(); ++k) {
        SCOPED_TRACE("bond " + std::to_string(k));
        const BondLoad& l = s.load(k);
        EXPECT_NEAR(l.pull + l.shear, 0, 0.05f);
        EXPECT_NEAR(l.moment, 0, 0.05f);
        if (r.bonds[k].normal.y > 0.5f) {
            float above = float(4 - int(r.nodes[r.bonds[k].b].position.y) + 1) * kBlockMass * kG;
            EXPECT_NEAR(l.compression, above, 0.01f * above);
        }
    }
}

TEST(StressSolver, FreeChunkCarriesOnlyWhatItsAccelerationLeaves) {
    // Nothing holds these: what the loads do not balance accelerates the whole, and the bonds carry
    // only what brings the rest along.
    const float F = 60;
    {
        SCOPED_TRACE("a row of three pulled at one end");
        StressSolver s;
        s.reset(3, {{0, 1, {0.5f, 0, 0}, {1, 0, 0}}, {1, 2, {1.5f, 0, 0}, {1, 0, 0}}});
        for (int i = 0; i < 3; ++i)
            s.setNode(i, {{float(i), 0, 0}, kBlockMass, kBlockInertia, i == 2 ? Vec3{F, 0, 0} : Vec3{}, {}});
        s.solve(StressSolver::kPasses, kStep);
        EXPECT_NEAR(s.load(0).pull, F / 3, 0.01f * F);
        EXPECT_NEAR(s.load(1).pull, 2 * F / 3, 0.01f * F);
        EXPECT_NEAR(s.load(1).moment + s.load(1).shear, 0, 0.01f * F);
    }
    {
        SCOPED_TRACE("a square pulled apart by its two sides");
        StressSolver s;
        s.reset(4, {{0, 1, {0.5f, 0, 0}, {1, 0, 0}},
                    {2, 3, {0.5f, 1, 0}, {1, 0, 0}},
                    {0, 2, {0, 0.5f, 0}, {0, 1, 0}},
                    {1, 3, {1, 0.5f, 0}, {0, 1, 0}}});
        Vec3 at[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        for (int i = 0; i < 4; ++i)
            s.setNode(i, {at[i], kBlockMass, kBlockInertia, Vec3{i % 2 == 0 ? -F / 2 : F / 2, 0, 0}, {}});
        s.solve(StressSolver::kPasses, kStep);
        for (int k : {0, 1})
            EXPECT_NEAR(s.load(k).pull, F / 2, 0.01f * F) << "bond " << k;
        for (int k : {2, 3})
            EXPECT_NEAR(s.load(k).pull + s.load(k).shear + s.load(k).compression, 0, 0.01f * F)
                << "bond " << k;
    }
}

TEST(StressSolver, WarmStartFollowsAChangedLoadOverStepsAndThenHoldsStill) {
    // A deck on two supports, settled under its weight; then a 50 kg load stands on its third block.
    Row r = blockRow(12, {0, 5, 0}, {1, 0, 0}, {0, 11});
    StressSolver s;
    load(s, r);
    s.solve(StressSolver::kPasses, kStep);
    r.nodes[3].force.y -= 50 * kG;
    for (size_t i = 0; i < r.nodes.size(); ++i)
        s.setNode(int(i), r.nodes[i]);
    StressSolver exact;
    load(exact, r);
    exact.solve(200, kStep);
    auto worst = [&] {
        float w = 0;
        for (int k = 0; k < s.bondCount(); ++k)
            w = std::max({w, std::fabs(s.load(k).moment - exact.load(k).moment),
                          std::fabs(s.load(k).shear - exact.load(k).shear)});
        return w;
    };
    float first = s.solve(StressSolver::kPasses, kStep);
    EXPECT_GT(first, 1.0f) << "one solve of a few passes does not settle a changed deck";
    float firstError = worst();
    float residual = settle(s, 120, StressSolver::kPasses);
    EXPECT_LT(residual, 0.01f * first);
    float scale = exact.load(0).moment;
    EXPECT_LT(worst(), 0.02f * scale) << "after 120 steps; after the first " << firstError;
    std::vector<BondLoad> before(s.bondCount());
    for (int k = 0; k < s.bondCount(); ++k)
        before[k] = s.load(k);
    settle(s, 60, StressSolver::kPasses);
    for (int k = 0; k < s.bondCount(); ++k)
        EXPECT_NEAR(s.load(k).moment, before[k].moment, 1e-3f * scale) << "bond " << k;
}

TEST(StressSolver, TallTowerInASteadyWindSettlesOverSteps) {
    // A 2 x 2 tower of ten storeys on four supports, pushed sideways: the welds at its foot hold it
    // partly by pressing harder on the leeward side, which only passes that carry on from step to step
    // find in time.
    Row r;
    auto index = [](int x, int y, int z) { return (y * 2 + z) * 2 + x; };
    for (int y = 0; y <= 10; ++y)
        for (int z = 0; z < 2; ++z)
            for (int x = 0; x < 2; ++x) {
                bool support = y == 0;
                r.nodes.push_back({{float(x), float(y), float(z)},
                                   support ? 0 : kBlockMass,
                                   support ? 0 : kBlockInertia,
                                   support ? Vec3{} : Vec3{0.05f * kBlockMass * kG, -kBlockMass * kG, 0},
                                   {}});
            }
    for (int y = 0; y <= 10; ++y)
        for (int z = 0; z < 2; ++z)
            for (int x = 0; x < 2; ++x) {
                int i = index(x, y, z);
                Vec3 at = r.nodes[i].position;
                if (x == 0 && y > 0) r.bonds.push_back({i, index(1, y, z), at + Vec3{0.5f, 0, 0}, {1, 0, 0}});
                if (z == 0 && y > 0) r.bonds.push_back({i, index(x, y, 1), at + Vec3{0, 0, 0.5f}, {0, 0, 1}});
                if (y < 10) r.bonds.push_back({i, index(x, y + 1, z), at + Vec3{0, 0.5f, 0}, {0, 1, 0}});
            }
    StressSolver exact;
    load(exact, r);
    exact.solve(3000, kStep);
    float scale = 0;
    for (int k = 0; k < exact.bondCount(); ++k)
        scale = std::max({scale, exact.load(k).pull + exact.load(k).shear, exact.load(k).moment});
    StressSolver s;
    load(s, r);
    settle(s, 30, StressSolver::kPasses);
    for (int k = 0; k < s.bondCount(); ++k) {
        EXPECT_NEAR(s.load(k).pull + s.load(k).shear, exact.load(k).pull + exact.load(k).shear, 0.02f * scale)
            << "bond " << k;
        EXPECT_NEAR(s.load(k).moment, exact.load(k).moment, 0.02f * scale) << "bond " << k;
    }
}

TEST(StressSolver, ResetForgetsTheWarmStart) {
    Row r = blockRow(12, {0, 5, 0}, {1, 0, 0}, {0, 11});
    StressSolver s;
    load(s, r);
    settle(s, 10, StressSolver::kPasses);
    s.reset(int(r.nodes.size()), r.bonds);
    for (size_t i = 0; i < r.nodes.size(); ++i) {
        StressNode unloaded = r.nodes[i];
        unloaded.force = {};
        s.setNode(int(i), unloaded);
    }
    s.solve(1, kStep);
    for (int k = 0; k < s.bondCount(); ++k)
        EXPECT_NEAR(s.load(k).moment + s.load(k).shear, 0, 1e-3f) << "bond " << k;
}

/// The anchors' forces and torques put back together: their sum, and their moment about `centre`.
void expectSumsBack(const std::vector<Vec3>& anchors, const std::vector<BondLoad>& loads, Vec3 centre, Vec3 F,
                    Vec3 T) {
    ASSERT_EQ(loads.size(), anchors.size());
    Vec3 force, torque;
    for (size_t i = 0; i < anchors.size(); ++i) {
        force += loads[i].force;
        torque += cross(anchors[i] - centre, loads[i].force) + loads[i].torque;
    }
    EXPECT_NEAR((force - F).length(), 0, 1e-3f * (F.length() + 1));
    EXPECT_NEAR((torque - T).length(), 0, 1e-3f * (T.length() + F.length() + 1));
}

TEST(StressSolver, SpreadOverAnchorsSumsBackToTheJointsLoad) {
    struct Case {
        const char* name;
        std::vector<Vec3> anchors;
    };
    const Vec3 centre{0.3f, 0.5f, -0.2f}, F{40, -120, 15}, T{30, -8, 55};
    for (const Case& c :
         {Case{"one anchor", {{0, 0.5f, 0}}}, Case{"three on a line", {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}},
          Case{"a square of four", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}},
          Case{"a scatter", {{0, 0, 0}, {1, 0.2f, 0}, {0.3f, 1, 0.7f}, {0.9f, 0.4f, 1}}}}) {
        SCOPED_TRACE(c.name);
        std::vector<Vec3> normals(c.anchors.size(), Vec3{0, 1, 0});
        std::vector<BondLoad> loads = spreadOverAnchors(c.anchors, normals, centre, F, T);
        expectSumsBack(c.anchors, loads, centre, F, T);
    }
}

TEST(StressSolver, SpreadOverAnchorsSharesAsForcesWhereItCan) {
    const std::vector<Vec3> square{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    const std::vector<Vec3> up(4, Vec3{0, 1, 0});
    const Vec3 middle{0.5f, 0, 0.5f};
    // A pull through the middle: equal shares, no torques.
    for (const BondLoad& l : spreadOverAnchors(square, up, middle, {0, -100, 0}, {})) {
        EXPECT_NEAR(l.pull, 25, 1e-3f);
        EXPECT_NEAR(l.moment, 0, 1e-3f);
    }
    // Bending about z: one side pulled, the other pressed, by forces alone.
    std::vector<BondLoad> bent = spreadOverAnchors(square, up, middle, {}, {0, 0, 10});
    EXPECT_NEAR(bent[0].pull, 5, 1e-3f);
    EXPECT_NEAR(bent[1].compression, 5, 1e-3f);
    for (const BondLoad& l : bent)
        EXPECT_NEAR(l.moment, 0, 1e-3f);
    // Anchors on a line cannot twist it by forces: the twist about the line is shared as torques.
    const std::vector<Vec3> line{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    for (const BondLoad& l : spreadOverAnchors(line, {3, Vec3{1, 0, 0}}, {0, 1, 0}, {}, {0, 9, 0})) {
        EXPECT_NEAR(l.moment, 3, 1e-3f);
        EXPECT_NEAR(l.shear + l.pull + l.compression, 0, 1e-3f);
    }
}

} // namespace
} // namespace destruct::physics
