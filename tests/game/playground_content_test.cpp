// The catalogue's playground in the assembled game: what a map's name promises happens when the player
// plays it at the game's own speed.
#include "game/desktop_fixture.h"

#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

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
    /// How far a standing domino leans from upright, in degrees (its long axis is its local x).
    static float lean(const Entity& domino) {
        Vec3 up = domino.transform().rotation().rotate({1, 0, 0});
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

} // namespace
} // namespace destruct::test
