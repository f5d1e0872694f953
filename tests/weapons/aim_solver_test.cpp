// The launcher's aim solver: paths through the target where the projectile can reach it, none where not.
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

} // namespace
} // namespace destruct::test
