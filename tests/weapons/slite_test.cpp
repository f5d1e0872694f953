// The launcher's fire modes through the real physics world: aim ray, limit, counter, scatter, placement.
#include "weapons/weapons_fixture.h"

#include "controls/mouse_look_rotator.h"
#include "destruction/velcro.h"
#include "platform/render/camera.h"

#include <cmath>

namespace destruct::test {
namespace {

// Drives the launcher's calls against real colliders and checks what appears in the scene. A
// typical test lays ground, fetches the launcher, gives it a prefab and use type, points the aim
// at a world position and fires. Results are read back from tagged entities, the charge count
// bmbsc and the counter text. Spent entities leave the scene only after frames have run, which is
// why several checks step the scene first.
class LauncherTest : public WeaponsTest {
  protected:
    void arm(SLite& sl, const char* prefab, int useType) {
        sl.launchPrefab = {prefab};
        sl.useType = useType;
    }
    // A charge that has gone off stays in this list until its entity is removed, with ce already
    // false, so callers test ce to tell the two apart.
    std::vector<Charge*> liveCharges() {
        std::vector<Charge*> out;
        for (Entity* e : scene().findWithTag("Rocket"))
            if (auto* c = e->get<Charge>()) out.push_back(c);
        return out;
    }
};

TEST_F(LauncherTest, AtTheLimitLaunchAndPlaceDoNothingWhileDetonationStillWorksAndResets) {
    floor(10);
    SLite& sl = launcher();
    sl.mxbmb = 2;
    aimAt({0, 10, 4});
    arm(sl, "weapons/sticky_charge", SLite::kPlace);
    sl.Place();
    sl.Place();
    ASSERT_EQ(sl.bmbsc, 2);
    EXPECT_EQ(counter(), "2/2");
    frames(2);

    sl.Place();
    arm(sl, "rockets/rocket", SLite::kLaunch);
    sl.Shoot();
    EXPECT_EQ(rockets(), 2) << "neither a third charge nor a rocket";
    EXPECT_EQ(sl.bmbsc, 2);

    arm(sl, "weapons/sticky_charge", SLite::kPlace);
    // With kPlace armed and charges out, Shoot detonates them instead of placing another, so the
    // limit of 2 does not block it.
    sl.Shoot();
    for (Charge* c : liveCharges())
        EXPECT_FALSE(c->ce) << "every live charge went off";
    EXPECT_EQ(sl.bmbsc, 0);
    EXPECT_EQ(counter(), "0/2");
    frames(2);
    EXPECT_EQ(rockets(), 0);
    EXPECT_GE(scene().countWithTag("Explosion"), 2);
}

TEST_F(LauncherTest, BoomWithoutLiveChargesPlacesOneUnderTheCrossHairAndDetonatesIt) {
    floor(10);
    SLite& sl = launcher();
    arm(sl, "weapons/sticky_charge", SLite::kPlace);
    aimAt({2, 10, 6});
    sl.Boom();
    auto charges = liveCharges();
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_FALSE(charges[0]->ce);
    Vec3 at = charges[0]->transform().position();
    EXPECT_NEAR(distance(at, {2, 10, 6}), 0, 1e-3f);
    EXPECT_EQ(charges[0]->entity().get<Velcro>(), nullptr) << "no sticking for a charge set off at once";
    EXPECT_EQ(counter(), "0/1000") << "its detonation recounts";
    EXPECT_EQ(scene().countWithTag("Explosion"), 1 + 1) << "its effect and its volume";

    // Two frames let the spent charge leave the scene, so the second Boom finds no live charge and
    // the rocket count can be 0 at the end.
    frames(2);
    size_t before = scene().entityCount();
    aimAt({0, 40, 30}); // the sky: the aim ray misses
    sl.Boom();
    EXPECT_EQ(scene().entityCount(), before);
    EXPECT_EQ(rockets(), 0);
}

TEST_F(LauncherTest, ScatterMovesOnlyTheQuaternionsXAndYWithinScatterOver2500) {
    Quat aim = Quat::fromToRotation(Vec3::forward(), {0.3f, -0.2f, 1});
    struct Case {
        float scat, bound;
    };
    // The bound is scat / 2500: a scatter of 10 allows 10 / 2500 = 0.004 either way, and 0 must
    // return the aim unchanged.
    for (Case c : {Case{0, 0}, Case{10, 0.004f}}) {
        float widest = 0;
        for (int i = 0; i < 400; ++i) {
            Quat q = SLite::scatteredRotation(aim, c.scat);
            ASSERT_LE(std::fabs(q.x - aim.x), c.bound + 1e-6f) << c.scat;
            ASSERT_LE(std::fabs(q.y - aim.y), c.bound + 1e-6f) << c.scat;
            ASSERT_EQ(q.z, aim.z);
            ASSERT_EQ(q.w, aim.w);
            widest = std::max({widest, std::fabs(q.x - aim.x), std::fabs(q.y - aim.y)});
        }
        // The widest of 400 samples on two axes, 800 values in all, has to come within a tenth of
        // the bound; it need not reach it.
        if (c.scat > 0)
            EXPECT_GT(widest, 0.9f * c.bound) << "the whole range is drawn";
        else
            EXPECT_EQ(widest, 0);
    }
}

TEST_F(LauncherTest, LaunchLeavesTheMuzzleTowardTheAimedPointAndCountsCharges) {
    floor(10);
    SLite& sl = launcher();
    arm(sl, "rockets/rocket", SLite::kLaunch);
    Vec3 target{3, 10, 12};
    aimAt(target);
    sl.Shoot();
    auto charges = liveCharges();
    ASSERT_EQ(charges.size(), 1u);
    Transform& r = charges[0]->transform();
    EXPECT_NEAR(distance(r.position(), sl.transform().position()), 0, 1e-4f)
        << "from the muzzle, not the camera";
    Vec3 wanted = (target - sl.transform().position()).normalized();
    EXPECT_GT(dot(r.forward(), wanted), 0.99999f);
    EXPECT_EQ(sl.bmbsc, 1);
    EXPECT_EQ(counter(), "1/1000");
    EXPECT_EQ(scene().findByPath("Shot Flash") != nullptr, true);
    simulate(0.25);
    EXPECT_EQ(scene().findByPath("Shot Flash"), nullptr) << "the shot effect goes after 0.2 s";

    aimAt({0, 40, 30});
    sl.Shoot();
    EXPECT_EQ(sl.bmbsc, 2) << "a miss still launches, straight along the launcher";
}

TEST_F(LauncherTest, ACounterAfterTheOnlyChargeDetonatesReadsZero) {
    floor(10);
    SLite& sl = launcher();
    arm(sl, "weapons/sticky_charge", SLite::kPlace);
    aimAt({0, 10, 3});
    sl.Place();
    EXPECT_EQ(counter(), "1/1000");
    liveCharges().at(0)->Dead();
    EXPECT_EQ(counter(), "0/1000");

    frames(2);
    Entity* stray = spawn("weapons/sticky_charge", {4, 10.2f, 3});
    stray->setTag("Untagged");
    stray->get<Charge>()->Dead();
    EXPECT_EQ(counter(), "0/1000") << "a charge without the tag never drives the count below 0";
}

TEST_F(LauncherTest, PlacingTurnsTheChargeUpToTheSurfaceAndSticksOnlyWithTheSetting) {
    floor(10);
    makeStaticBox(scene(), {0, 12, 6}, {6, 4, 1}); // a wall facing the camera
    SLite& sl = launcher();
    arm(sl, "weapons/sticky_charge", SLite::kPlace);
    for (bool velcro : {true, false}) {
        ss().velcro = velcro;
        // The wall is 1 thick and centred on z = 6, so its near face is at 6 - 0.5 = 5.5 and its
        // normal points along -Z.
        aimAt({0, 12, 5.5f});
        sl.Place();
        // The charge just placed is taken as the last tagged entity, so this relies on findWithTag
        // listing the newest one last.
        Entity* placed = scene().findWithTag("Rocket").back();
        // Bullet's ray normals on convex shapes are good to about a degree.
        EXPECT_GT(dot(placed->transform().up(), {0, 0, -1}), 0.999f) << "up along the wall's normal";
        EXPECT_EQ(placed->get<Velcro>() != nullptr, velcro);
    }
}

struct HeightCase {
    const char* name;
    float surface; ///< top of the aimed ground
};

class EarthquakeHeight : public LauncherTest, public ::testing::WithParamInterface<HeightCase> {};

// The aimed ground is above 10 in one case and below it in the other, so a height taken from the
// hit point would fail in both; x and z still come from the aimed point.
TEST_P(EarthquakeHeight, TheSourceAlwaysStandsAtHeightTenTurnedByTheLaunchersYaw) {
    float top = GetParam().surface;
    // The box is 2 high, so a centre 1 below top puts its upper face at top: Hill spans 12 to 14,
    // Hollow 4 to 6.
    makeStaticBox(scene(), {4, top - 1, 8}, {6, 2, 6});
    SLite& sl = launcher({-6, 20, -2});
    arm(sl, "weapons/earthquake", SLite::kEarthQuake);
    aimAt({4, top, 8});
    sl.Shoot();
    std::vector<Entity*> quakes = scene().findWithTag("Explosion");
    ASSERT_EQ(quakes.size(), 1u);
    Transform& q = quakes[0]->transform();
    EXPECT_NEAR(q.position().x, 4, 1e-3f);
    EXPECT_NEAR(q.position().z, 8, 1e-3f);
    EXPECT_FLOAT_EQ(q.position().y, 10);
    float yaw = sl.transform().eulerAngles().y;
    EXPECT_LT(angleBetween(q.rotation(), Quat::euler(0, yaw, 0)), 0.01f);
    // From (-6, -2) to (4, 8) in x and z is 10 each way, which gives a yaw of 45 degrees whatever
    // the height.
    EXPECT_NEAR(yaw, 45, 0.5f);
    EXPECT_EQ(sl.bmbsc, 0) << "not counted";
}

INSTANTIATE_TEST_SUITE_P(Ground, EarthquakeHeight,
                         ::testing::Values(HeightCase{"Hill", 14}, HeightCase{"Hollow", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LauncherTest, AnAirDropUnderAnOverhangFallsFromTwentyAboveTheTopmostSurface) {
    floor(10);
    makeStaticBox(scene(), {0, 16, 5}, {4, 1, 4}); // top at 16.5, clear of the aim ray below it
    SLite& sl = launcher({0, 11, -10});
    arm(sl, "weapons/air_bomb", SLite::kAirDrop);
    aimAt({0, 10, 5});
    sl.Shoot();
    auto charges = liveCharges();
    ASSERT_EQ(charges.size(), 1u);
    Entity& bomb = charges[0]->entity();
    // The slab's top at 16.5 plus 20 gives 36.5, although the aimed point is on the floor at 10.
    EXPECT_NEAR(distance(bomb.transform().position(), {0, 36.5f, 5}), 0, 1e-3f);
    EXPECT_LT(angleBetween(bomb.transform().rotation(), Quat::identity()), 0.01f) << "the launcher faces +Z";
    EXPECT_EQ(sl.bmbsc, 0) << "drops are not counted";

    auto* body = bomb.get<Rigidbody>();
    // Runs until the physics clock passes the moment of launch. One step of the push adds 500 /
    // mass x step to the speed: a mass of 100 and a step of 0.02 s would give 0.1 m/s. Gravity
    // over the same time is worked out separately so the push can be checked alone.
    double from = clock().time;
    runUntil([&] { return clock().fixedTime > from; });
    float gravityOnly = -9.81f * float(clock().fixedTime - from);
    float push = 500 / body->mass * clock().fixedDeltaTime;
    EXPECT_NEAR(body->velocity().y, gravityOnly - push, 0.05f * push) << "one step of 500 N downwards";
}

TEST_F(LauncherTest, ClearAllRemovesWeaponObjectsAndExplosionsAndResetsTheCounter) {
    floor(10);
    SLite& sl = launcher();
    arm(sl, "weapons/sticky_charge", SLite::kPlace);
    aimAt({0, 10, 4});
    sl.Place();
    sl.PlaceBoom();
    // A plain box that no weapon made must survive the clean-up.
    Entity* bystander = makeBox(scene(), {5, 10.5f, 5});
    sl.ClearAll();
    frames(1);
    EXPECT_EQ(rockets(), 0);
    EXPECT_EQ(scene().countWithTag("Explosion"), 0);
    EXPECT_EQ(counter(), "0/1000");
    EXPECT_FALSE(bystander->destroying());
}

TEST_F(LauncherTest, AntzoomRestoresLookSpeedAndFieldOfViewOnlyWhenAsked) {
    SLite& sl = launcher();
    auto* cam = eye_->get<Camera>();
    auto* look = eye_->get<MouseLookRotator>();
    // The launcher must hold the same camera this test changes, or the checks below would watch
    // the wrong one.
    ASSERT_EQ(sl.cam.get(), cam);
    cam->fieldOfView = 30;
    look->rotationSpeed = 0;
    sl.checkzoom = false;
    sl.Antzoom();
    EXPECT_EQ(cam->fieldOfView, 30);
    sl.checkzoom = true;
    sl.startzoom = 70;
    sl.sens = 2;
    sl.Antzoom();
    EXPECT_EQ(cam->fieldOfView, 70);
    EXPECT_EQ(look->rotationSpeed, 2);
    cam->fieldOfView = 30;
    sl.startzoom = 0;
    sl.Antzoom();
    EXPECT_EQ(cam->fieldOfView, 30) << "0 leaves it";
}

} // namespace
} // namespace destruct::test
