// The catalogue's playground in the assembled game: what a map's name promises happens when the player
// plays it at the game's own speed.
#include "game/desktop_fixture.h"

#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/render/terrain.h"
#include "platform/scene/entity.h"
#include "ui/widget_builder.h"

#include <cmath>
#include <limits>

namespace destruct::test {
namespace {

class PlaygroundContent : public DesktopGame {
  protected:
    /// Plays map `map` of pack `pack` from the viewer, as its buttons do, and lets its welds settle.
    void play(int pack, int map) {
        untilMapBuilt();
        Mapper& m = *Mapper::M;
        m.MapViewer();
        m.SwitchPack(pack);
        for (int i = 0; i < map; ++i)
            m.MapSwitch(true);
        frames(2);
        m.Play();
        simulateReal(2.5); // past the blocks' two-second joining window
    }
    /// The map's piece nearest `at` in the map's own axes.
    Entity* pieceNear(Vec3 at) {
        Entity* best = nullptr;
        float bestDistance = std::numeric_limits<float>::infinity();
        const Transform& root = Mapper::M->cmap->transform();
        for (std::size_t i = 0; i < root.childCount(); ++i) {
            Entity* e = root.child(i);
            float d = distance(e->transform().position(), at + Mapper::kMapPosition);
            if (d < bestDistance) bestDistance = d, best = e;
        }
        return best;
    }
    /// How far a piece stood on end leans from upright, in degrees, its long axis its local `axis`.
    static float lean(const Entity& piece, Vec3 axis = {1, 0, 0}) {
        Vec3 up = piece.transform().rotation().rotate(axis);
        return std::acos(std::min(1.0f, std::abs(up.y))) * 180 / 3.14159265f;
    }
};

TEST_F(PlaygroundContent, PushingTheFirstDominoTopplesTheLastWithinTenSeconds) {
    play(3, 1);
    ASSERT_EQ(Mapper::M->cmap->name(), "Dominoes");
    Ref<Entity> first(pieceNear({-4.8f, 1, -2}));
    Ref<Entity> last(pieceNear({-4.8f, 1, 2}));
    ASSERT_LT(lean(*first), 2.0f) << "the dominoes stand until pushed";
    ASSERT_LT(lean(*last), 2.0f);
    // A flick at the top towards the second domino.
    first->get<Rigidbody>()->addForce({1.5f, 0, 0}, ForceMode::VelocityChange);
    first->get<Rigidbody>()->addTorque({0, 0, -1.5f}, ForceMode::VelocityChange);
    double fell = -1;
    double start = clock().time;
    while (clock().time - start < 10.0 && fell < 0) {
        frames(30);
        if (!last || lean(*last) > 60) fell = clock().time - start;
    }
    EXPECT_GE(fell, 0) << "the last domino leans " << (last ? lean(*last) : 0) << " degrees after 10 s";
}

TEST_F(PlaygroundContent, TheEarthquakeHeavesEveryEnvironmentsGroundAndTopplesWhatStandsLoose) {
    untilMapBuilt();
    scene().destroy(Mapper::M->cmap.get()); // the beams alone: the first map's hundreds of blocks cost time
    const Template* quake = TemplateLibrary::global().find("weapons/earthquake");
    const Template* beam = TemplateLibrary::global().find("blocks/loose_beam");
    ASSERT_TRUE(quake && beam);
    const Vec3 epicentre{25, 10, 0};
    frameDt = 0.1; // the player's fixed steps in a sixth of the frames
    for (int environment = 0; environment < static_cast<int>(Mapper::M->enviroments.size()); ++environment) {
        SCOPED_TRACE("environment " + std::to_string(environment));
        Mapper::M->SetTerrainTo(environment);
        frames(2);
        Terrain* ground = nullptr;
        for (Entity* e : scene().findWithTag("Finish"))
            ground = ground ? ground : e->get<Terrain>();
        ASSERT_NE(ground, nullptr);
        // Beams stood on end a few metres from the epicentre, as a player's loose pile would stand.
        std::vector<Ref<Entity>> beams;
        for (int i = 0; i < 4; ++i) {
            float x = epicentre.x - 3 + 2.0f * static_cast<float>(i), z = epicentre.z + 2;
            beams.emplace_back(
                scene().instantiate(*beam, {x, ground->sampleHeight(x, z) + 1.0f, z}, Quat::euler(90, 0, 0)));
        }
        simulateReal(2.5);
        for (auto& b : beams)
            ASSERT_LT(lean(*b, {0, 0, 1}), 5.0f) << "each beam stands before the quake";
        const Vec3 probe = epicentre + Vec3{5, 0, 5};
        const float calm = ground->sampleHeight(probe.x, probe.z);
        scene().instantiate(*quake, epicentre, Quat{});
        float most = 0;
        for (double start = clock().time; clock().time - start < 3.0;) {
            frames(3);
            most = std::max(most, std::abs(ground->sampleHeight(probe.x, probe.z) - calm));
        }
        EXPECT_GT(most, 0.05f) << "the ground heaves where the player can see it";
        simulate(2.0);
        EXPECT_NEAR(ground->sampleHeight(probe.x, probe.z), calm, 1e-4f) << "and settles back as it was";
        int toppled = 0;
        for (auto& b : beams)
            toppled += !b || lean(*b, {0, 0, 1}) > 30;
        EXPECT_GE(toppled, 3) << "of " << beams.size() << " loose beams on end";
        for (auto& b : beams)
            if (b) scene().destroy(b.get());
    }
}

TEST_F(PlaygroundContent, EveryExplosionEffectThrowsAFireballSparksAndDust) {
    for (const char* name : {"effects/explosion_fire", "effects/explosion_plasma"}) {
        SCOPED_TRACE(name);
        const Template* t = TemplateLibrary::global().find(name);
        ASSERT_NE(t, nullptr);
        Entity* fx = scene().instantiate(*t, {0, 12, 0}, Quat{});
        frames(2);
        for (const char* part : {"Fireball", "Sparks", "Dust"}) {
            Entity* e = ui::findNamed(fx, part);
            ASSERT_NE(e, nullptr) << part;
            EXPECT_GT(e->get<ParticleSystem>()->particleCount(), 0)
                << part << " bursts without a custom charge's tuning";
        }
    }
}

} // namespace
} // namespace destruct::test
