// Shots go where the crosshair points: each rocket fired from the start pose at the castle keep hits it, and
// while a ball is aimed out of reach the HUD marks where it will come down.
#include "game/desktop_fixture.h"
#include "support/run_game.h"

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

TEST_F(LandingMarkerTest, WhileAimingOutOfReachItMarksWhereTheBallThenLands) {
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
    LandingMarker* marker = LandingMarker::LM.get();
    ASSERT_TRUE(marker);
    ASSERT_TRUE(marker->shown) << "marked before anything is thrown";
    ASSERT_TRUE(dot());
    EXPECT_TRUE(dot()->activeInHierarchy()) << "the marker is drawn in play";
    Vec3 marked = marker->position;
    std::optional<Vec3> landed = throwAndLand();
    ASSERT_TRUE(landed) << "the ball touched nothing in ten seconds";
    EXPECT_LT((marked - *landed).length(), 1.5f)
        << "marked " << marked.x << ", " << marked.y << ", " << marked.z << ", landed " << landed->x << ", "
        << landed->y << ", " << landed->z;

    // The castle's gate, a short throw away: the ball reaches it, and there is nothing to mark.
    aimBallAt(Mapper::M->cmap->transform().position() + Vec3{0, 2, 0});
    EXPECT_FALSE(marker->shown);
    EXPECT_FALSE(dot()->activeInHierarchy());
}

/// The answers to `get LandingMarker.FIELD` of a console run, in order.
std::vector<bool> markerAnswers(const GameRun& run, const std::string& field) {
    std::vector<bool> out;
    for (const nlohmann::json& l : run.lines)
        if (l.value("get", "") == "LandingMarker." + field) out.push_back(l["value"].get<bool>());
    return out;
}

TEST(LandingMarkerConsole, TheMarkFollowsTheAimAndHidesUnderScreensAndAfterARestart) {
    // Each `get` is one row below, in the order the script asks.
    struct Row {
        const char* lines;
        bool shown;
        const char* why;
    };
    const Row rows[] = {
        {"call Weaponer.SetPack 2\ncall Weaponer.SetWeapon 1\ncall Weaponer.GoPlay\naim 0 10 -150\n", true,
         "a ball aimed at ground far behind is out of reach"},
        {"call Weaponer.Changer\nframes 1\n", false, "the weapon menu is open"},
        {"call Weaponer.GoPlay\nframes 1\n", true, "the weapon menu closed"},
        {"key cancel\nframes 1\n", false, "the pause menu is open"},
        {"key cancel\nframes 1\n", true, "the pause menu closed"},
        {"key m\nframes 1\n", false, "the map viewer is open"},
        {"key m\nframes 1\n", true, "back from the viewer"},
        {"aim 0 12 0\n", false, "the castle's gate is in reach"},
        {"look 0 45\n", true, "over open sky the ball still comes down somewhere"},
        {"call Weaponer.SetPack 0\ncall Weaponer.SetWeapon 2\ncall Weaponer.GoPlay\n", false,
         "the heavy rocket bends down some 200 m ahead, past any map"},
        {"call Weaponer.SetWeapon 0\n", false, "the light rocket climbs on past its flight's end"},
        {"aim 0 10 -150\n", false, "a rocket reaches the far ground"},
        {"call Weaponer.SetPack 2\ncall Weaponer.SetWeapon 1\ncall Weaponer.GoPlay\n"
         "set @rig:Transform.position [0, 20, -120]\naim 0 12 0\n",
         true, "the castle is out of reach from far back"},
        {"key r\nrealwait 0.6\n", false, "the restart brings the player back within reach"},
        {"aim 0 10 -150\ncall Builder.BuildStart\nframes 2\n", false,
         "the editor places blocks where it aims"},
        {"call Builder.Play\nframes 2\naim 0 10 -150\n", true, "the editor's test play fires again"},
    };
    std::string script = "frames 2\npress Canvas/Controls/Hint/Ok\nrealwait 0.7\nfind Player as rig\n";
    for (const Row& r : rows)
        script += std::string(r.lines) + "frames 1\nget LandingMarker.shown\nget LandingMarker.drawn\n";
    GameRun run = runGame(script, {"--scene", "game"});
    ASSERT_EQ(run.status, 0) << run.stdoutText;
    std::vector<bool> shown = markerAnswers(run, "shown"), drawn = markerAnswers(run, "drawn");
    ASSERT_EQ(shown.size(), std::size(rows)) << run.stdoutText;
    ASSERT_EQ(drawn.size(), std::size(rows)) << run.stdoutText;
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], rows[i].shown) << rows[i].why;
        // The HUD is on and every marked point lies ahead of the camera: drawn exactly when shown.
        EXPECT_EQ(drawn[i], rows[i].shown) << rows[i].why;
    }
}

INSTANTIATE_TEST_SUITE_P(Rockets, AimTest,
                         testing::Values(Shot{"light", 0}, Shot{"normal", 1}, Shot{"heavy", 2}),
                         [](const testing::TestParamInfo<Shot>& i) { return std::string(i.param.weapon); });

} // namespace
} // namespace destruct::test
