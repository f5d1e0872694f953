// The launcher's aim solver: paths through the target where the projectile can reach it, none where not, and
// where a path comes down.
#include "weapons/aim_solver.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

struct AimCase {
    const char* what;
    FlightModel model;
    Vec3 target;
    bool reachable;
};

TEST(AimSolver, ThePathPassesThroughTheTargetOrThereIsNoAim) {
    const Vec3 g{0, -9.81f, 0};
    const AimCase cases[] = {
        {"thrown ball, level", {20, 0, 0, 0.02f, g, 0.02f}, {0, 0, 30}, true},
        {"thrown ball, up a wall", {20, 0, 0, 0.02f, g, 0.02f}, {5, 8, 25}, true},
        {"thrown ball, out of range", {20, 0, 0, 0.02f, g, 0.02f}, {0, 0, 80}, false},
        {"rocket, far and low", {3.5f, 34, 35, 0.05f, g, 0.059f}, {0, -3, 60}, true},
        {"rocket too weak to climb", {1, 2, 3, 0.05f, g, 0.059f}, {0, 0, 40}, false},
        {"no gravity flies straight", {5, 0, 0, 0, {}, 0.02f}, {3, 4, 12}, true},
    };
    for (const AimCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<Vec3> dir = solveAim({}, c.target, c.model);
        ASSERT_EQ(dir.has_value(), c.reachable);
        if (!dir) continue;
        std::optional<Vec3> at = pathPointAtRange({}, *dir, c.target, c.model);
        ASSERT_TRUE(at);
        EXPECT_LT((*at - c.target).length(), 0.1f);
    }
}

/// Where a segment crosses the plane y = 0 going down, and how often it was asked.
struct Ground {
    int asked = 0;
    SegmentHit hit() {
        return [this](Vec3 a, Vec3 b) -> std::optional<Vec3> {
            ++asked;
            if (a.y < 0 || b.y >= 0) return std::nullopt;
            return a + (b - a) * (a.y / (a.y - b.y));
        };
    }
};

TEST(AimSolver, ALandingFoundInHalfSecondChordsIsTheOneFoundStepByStepWithFewerQuestions) {
    const FlightModel ball{20, 0, 0, 0.02f, {0, -9.81f, 0}, 0.02f};
    const Vec3 up = Vec3{0, 1, 1}.normalized();
    Ground fine, coarse;
    std::optional<Vec3> stepped = pathLanding({0, 2, 0}, up, ball, fine.hit());
    std::optional<Vec3> chorded = pathLanding({0, 2, 0}, up, ball, coarse.hit(), {12, 1e9f, 0.5f});
    ASSERT_TRUE(stepped && chorded);
    EXPECT_NEAR(stepped->z, 42, 2) << "a 45-degree throw at 20 m/s lands about 42 m out";
    EXPECT_LT((*stepped - *chorded).length(), 0.05f);
    EXPECT_LT(coarse.asked * 5, fine.asked);
    // Beyond the search's range it lands nowhere.
    Ground near;
    EXPECT_FALSE(pathLanding({0, 2, 0}, up, ball, near.hit(), {12, 30, 0.5f}));
}

} // namespace
} // namespace destruct::test
