// Euler conventions, look and from-to rotations, transforms of points and directions.
#include "platform/core/math.h"

#include <gtest/gtest.h>

namespace destruct {
namespace {

// Checks rotations by their effect, through turned vectors or the angle between two rotations,
// because different angles can stand for the same rotation. expectNear compares the components one
// by one within a tolerance.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Math, EulerAnglesRoundTripIntoZeroTo360) {
    const Vec3 cases[] = {{0, 0, 0},    {10, 20, 30},   {-10, -20, -30},
                          {80, 350, 5}, {300, 45, 270}, {0, 720 + 15, 0}};
    for (Vec3 e : cases) {
        Quat q = Quat::euler(e);
        Vec3 back = q.eulerAngles();
        for (float c : {back.x, back.y, back.z}) {
            EXPECT_GE(c, 0.0f);
            EXPECT_LT(c, 360.0f);
        }
        // Angles may come back in another form, -10 as 350, so the rotations are compared, not the
        // numbers.
        EXPECT_LT(angleBetween(Quat::euler(back), q), 0.05f) << toString(e) << " -> " << toString(back);
    }
}

TEST(Math, EulerComposesYawPitchRollWithRollFirst) {
    // Roll 90 about Z turns +X to +Y first; pitch 90 about X then turns +Y to +Z.
    Quat q = Quat::euler(90, 0, 90);
    expectNear(q * Vec3::right(), {0, 0, 1});
    expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), {1, 0, 0});
    expectNear(Quat::euler(90, 0, 0) * Vec3::forward(), {0, -1, 0});
}

TEST(Math, LookAndFromToRotations) {
    // The last direction is parallel to +Y, where a cross product with the up axis vanishes; the
    // second is opposite to forward.
    Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {0.3f, -0.8f, 0.2f}, {0, 1, 0}};
    for (Vec3 d : dirs) {
        expectNear(Quat::lookRotation(d) * Vec3::forward(), d.normalized());
        expectNear(Quat::fromToRotation({0, 0, 1}, d) * Vec3::forward(), d.normalized());
    }
    Quat q = Quat::lookRotation({1, 0, 0});
    expectNear(q * Vec3::up(), {0, 1, 0});
    // Between opposite vectors the half turn has no single axis, so only where +X ends up is
    // checked.
    expectNear(Quat::fromToRotation({1, 0, 0}, {-1, 0, 0}) * Vec3::right(), {-1, 0, 0});
}

} // namespace
} // namespace destruct
