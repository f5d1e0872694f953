// Shots go where the crosshair points: each rocket fired from the start pose at the castle keep hits it, and
// a ball thrown out of reach shows where it comes down.
#include "game/desktop_fixture.h"

#include "platform/physics/collision.h"
#include "platform/scene/entity.h"
#include "weapons/landing_marker.h"
#include "weapons/slite.h"
#include "weapons/weaponer.h"

#include <algorithm>
#include <optional>

namespace destruct::test {
namespace {

/// Notes where its rocket first touches something and whether that is a block of `map`.
class FirstContact : public Component {
    DESTRUCT_COMPONENT(FirstContact)
  public:
    struct Contact {
        Vec3 point;
        bool onMap;
        std::string name;
    };
    static inline std::optional<Contact> first;
    static inline Ref<Entity> map;
    void onCollisionEnter(const Collision& c) override {
        if (first || !c.entity) return;
        first = Contact{c.point, map && c.entity->transform().isChildOf(*map), c.entity->name()};
    }
};
DESTRUCT_REGISTER_COMPONENT(FirstContact);

struct Shot {
    const char* weapon;
    int index; ///< in the rockets pack
};

class AimTest : public DesktopGame, public testing::WithParamInterface<Shot> {};

TEST_P(AimTest, ARocketFiredFromTheStartPoseAtTheKeepHitsTheKeep) {
    untilMapBuilt();
    // Full speed only keeps the test short: a rocket flies the same path in slow motion.
    scenesettings::SS->SetSpeed(1);
    for (int i = 0; i < 300 && clock().timeScale < 0.999f; ++i)
        frames(1);
    ASSERT_NEAR(clock().timeScale, 1, 1e-3);
    Entity* rig = scene().findWithTag("Player")[0];
    Entity* castle = Mapper::M->cmap.get();
    ASSERT_EQ(castle->name(), "Castle");
    // The keep's front face above the curtain wall, as a player would put the crosshair on it.
    Vec3 target = castle->transform().position() + Vec3{0, 7, -0.5f};
    Vec3 eye = rig->transform().position();
    rig->transform().setRotation(Quat::lookRotation(target - eye, Vec3::up()));
    frames(1);
    Weaponer::W->PickWeapon(GetParam().index);
    scenesettings::Scat = 0;
    SLite::SL->scat = 0;
    FirstContact::first.reset();
    FirstContact::map.reset(castle);
    SLite::SL->Shoot();
    std::vector<Entity*> rockets = scene().findWithTag("Rocket");
    ASSERT_EQ(rockets.size(), 1u);
    rockets[0]->add<FirstContact>();
    double until = clock().time + 10;
    while (clock().time < until && !FirstContact::first)
        frames(1);
    ASSERT_TRUE(FirstContact::first) << "the rocket touched nothing in ten seconds";
    const FirstContact::Contact& c = *FirstContact::first;
    EXPECT_TRUE(c.onMap) << c.name;
    Vec3 local = c.point - castle->transform().position();
    EXPECT_TRUE(local.x > -2.6f && local.x < 2.6f && local.z > -1.5f && local.z < 4.6f && local.y > 4.9f)
        << "the first contact " << local.x << ", " << local.y << ", " << local.z
        << " is not on the keep above the wall";
}

class LandingMarkerTest : public DesktopGame {
  protected:
    /// Full speed, no scatter, the medium ball armed, and the camera turned toward `target`.
    void aimBallAt(Vec3 target) {
        scenesettings::SS->SetSpeed(1);
        for (int i = 0; i < 300 && clock().timeScale < 0.999f; ++i)
            frames(1);
        Entity* rig = scene().findWithTag("Player")[0];
        rig->transform().setRotation(Quat::lookRotation(target - rig->transform().position(), Vec3::up()));
        Weaponer::W->SetPack(2);
        Weaponer::W->SetWeapon(1);
        Weaponer::W->GoPlay();
        scenesettings::Scat = 0;
        SLite::SL->scat = 0;
        frames(1);
    }
    /// Throws once and returns where the ball first touched something.
    std::optional<Vec3> throwAndLand() {
        FirstContact::first.reset();
        FirstContact::map.reset();
        std::vector<Entity*> before = scene().findWithTag("Rocket");
        SLite::SL->Shoot();
        std::vector<Entity*> balls = scene().findWithTag("Rocket");
        auto thrown = std::find_if(balls.begin(), balls.end(), [&](Entity* e) {
            return std::find(before.begin(), before.end(), e) == before.end();
        });
        if (thrown == balls.end()) return std::nullopt;
        (*thrown)->add<FirstContact>();
        double until = clock().time + 10;
        while (clock().time < until && !FirstContact::first)
            frames(1);
        return FirstContact::first ? std::optional(FirstContact::first->point) : std::nullopt;
    }
    Entity* dot() { return scene().findByPath("Canvas/Hud/LandingLayer/LandingMarker"); }
};

TEST_F(LandingMarkerTest, ABallThrownOutOfReachMarksWhereItLandsAndAReachableThrowShowsNone) {
    untilMapBuilt();
    Entity* rig = scene().findWithTag("Player")[0];
    Vec3 eye = rig->transform().position();
    Vec3 ahead = Mapper::M->cmap->transform().position() - eye;
    ahead = Vec3{ahead.x, 0, ahead.z}.normalized();
    // Far over the plain behind the player, well past a thrown ball's few tens of metres.
    aimBallAt(Vec3{eye.x, 10, eye.z} - ahead * 150);
    std::optional<RaycastHit> aimed = SLite::SL->aimRay();
    ASSERT_TRUE(aimed) << "the crosshair must rest on the ground";
    ASSERT_GT((aimed->point - eye).length(), 50) << aimed->entity->name();
    std::optional<Vec3> landed = throwAndLand();
    ASSERT_TRUE(landed) << "the ball touched nothing in ten seconds";
    LandingMarker* marker = LandingMarker::LM.get();
    ASSERT_TRUE(marker);
    EXPECT_TRUE(marker->shown);
    EXPECT_LT((marker->position - *landed).length(), 1.5f)
        << "marked " << marker->position.x << ", " << marker->position.y << ", " << marker->position.z;
    frames(1);
    ASSERT_TRUE(dot());
    EXPECT_TRUE(dot()->activeInHierarchy()) << "the marker is drawn in play";

    Weaponer::W->Changer();
    frames(1);
    EXPECT_FALSE(dot()->activeInHierarchy()) << "the weapon menu hides the marker";

    // The castle's gate, a short throw away: the ball reaches it, and the marker goes.
    aimBallAt(Mapper::M->cmap->transform().position() + Vec3{0, 2, 0});
    EXPECT_FALSE(marker->shown);
    ASSERT_TRUE(throwAndLand());
    EXPECT_FALSE(marker->shown);
    frames(1);
    EXPECT_FALSE(dot()->activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Rockets, AimTest,
                         testing::Values(Shot{"light", 0}, Shot{"normal", 1}, Shot{"heavy", 2}),
                         [](const testing::TestParamInfo<Shot>& i) { return std::string(i.param.weapon); });

} // namespace
} // namespace destruct::test
