// Welded chunks: blocks welded at rest in one grid cell move as one body, behind the same body and joint API.
#include "support/physics_helpers.h"
#include "support/scene_test_context.h"

#include "platform/physics/collider.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

#include <map>
#include <string>
#include <tuple>

namespace destruct::test {
namespace {

class Chunks : public SceneTestContext {
  protected:
    void SetUp() override {
        SceneTestContext::SetUp();
        makeFloor(scene());
        physicsOf(scene()).setChunking(true);
    }
    /// A 1 m, 10 kg box at `pos`, probed.
    Entity* block(Vec3 pos) {
        Entity* e = makeBox(scene(), pos, {1, 1, 1}, 10);
        e->add<PhysicsProbe>();
        return e;
    }
    /// Welds both ways, as blocks do: each its own limits.
    static void weld(Entity& a, Entity& b, float limit) {
        for (auto [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
            auto* j = from->add<FixedJoint>();
            j->connectedBody = to->get<Rigidbody>();
            j->enableCollision = true;
            j->breakForce = limit;
            j->breakTorque = 1.5f * limit;
        }
    }
    static FixedJoint* holdToWorld(Entity& a, float limit) {
        auto* j = a.add<FixedJoint>();
        j->breakForce = limit;
        j->breakTorque = 1.5f * limit;
        return j;
    }
    double stat(const char* name) {
        std::map<std::string, double> stats;
        physicsOf(scene()).addStats(stats);
        return stats[name];
    }
    /// A row of blocks along x at height y (centres x0, x0 + 1, ...), welded in a line.
    std::vector<Entity*> row(float x0, float y, int n, float limit) {
        std::vector<Entity*> r;
        for (int i = 0; i < n; ++i) {
            r.push_back(block({x0 + float(i), y, 0.5f}));
            if (i > 0) weld(*r[size_t(i - 1)], *r.back(), limit);
        }
        return r;
    }
    void settle() { simulate(3); }
};

TEST_F(Chunks, BlocksWeldedAtRestInOneCellBecomeOneBodyAndStand) {
    // A 3 x 3 wall in the cell [0, 4) m, its bottom row welded to the ground.
    std::vector<Entity*> wall;
    for (int y = 0; y < 3; ++y)
        for (auto* e : row(0.5f, 0.5f + float(y), 3, 500))
            wall.push_back(e);
    for (int y = 1; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            weld(*wall[size_t((y - 1) * 3 + x)], *wall[size_t(y * 3 + x)], 500);
    for (int x = 0; x < 3; ++x)
        holdToWorld(*wall[size_t(x)], 500);
    std::vector<Vec3> at;
    for (Entity* e : wall)
        at.push_back(e->transform().position());
    settle();
    EXPECT_EQ(stat("chunks"), 1);
    EXPECT_EQ(stat("chunkMembers"), 9);
    EXPECT_EQ(stat("joints"), 1) << "the three ground welds are one link from the chunk to the world";
    simulate(5);
    for (size_t i = 0; i < wall.size(); ++i)
        EXPECT_LT(distance(wall[i]->transform().position(), at[i]), 0.01f) << "block " << i;
    EXPECT_EQ(physicsOf(scene()).sleepingBodyCount(), 9);
    for (Entity* e : wall)
        EXPECT_TRUE(e->get<PhysicsProbe>()->breaks.empty());
}

TEST_F(Chunks, WeldsAcrossCellsJoinChunksAsJoints) {
    // Eight blocks from x = 0 to 8: two cells, two chunks, the weld pair between them one link, and a link
    // to the world from each.
    auto r = row(0.5f, 0.5f, 8, 500);
    holdToWorld(*r.front(), 500);
    holdToWorld(*r.back(), 500);
    settle();
    EXPECT_EQ(stat("chunks"), 2);
    EXPECT_EQ(stat("joints"), 3);
    simulate(3);
    EXPECT_NEAR(r[3]->transform().position().y, 0.5f, 0.01f);
    EXPECT_NEAR(r[4]->transform().position().y, 0.5f, 0.01f);
}

TEST_F(Chunks, AMemberMovesAndIsPushedThroughItsChunk) {
    auto r = row(0.5f, 0.5f, 3, 500);
    settle();
    ASSERT_EQ(stat("chunks"), 1);
    auto* first = r[0]->get<Rigidbody>();
    auto* last = r[2]->get<Rigidbody>();
    EXPECT_TRUE(first->isSleeping());
    // 30 kg in all: an upward impulse of 300 N s at one end lifts the whole chunk and turns it.
    first->addForce({0, 300, 0}, ForceMode::Impulse);
    EXPECT_FALSE(last->isSleeping());
    Vec3 w = first->angularVelocity();
    EXPECT_GT(first->velocity().y, last->velocity().y) << "the pushed end rises faster";
    EXPECT_NEAR(first->velocity().y + last->velocity().y, 2 * 10.0f, 0.5f) << "the centre at 300 / 30 m/s";
    EXPECT_EQ(last->angularVelocity(), w);
    frames(2);
    EXPECT_GT(r[1]->transform().position().y, 0.55f);
    // Setting a member's velocity sets the chunk's motion at it.
    last->setVelocity({0, 0, 0});
    EXPECT_LT(last->velocity().length(), 1e-3f);
}

TEST_F(Chunks, ContactsAndRaysNameTheMemberThatWasHit) {
    auto r = row(0.5f, 0.5f, 3, 500);
    settle();
    ASSERT_EQ(stat("chunks"), 1);
    auto ray = physicsOf(scene()).raycast({1.5f, 5, 0.5f}, {0, -1, 0});
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray->entity, r[1]);
    EXPECT_EQ(ray->rigidbody, r[1]->get<Rigidbody>());
    for (Entity* e : r)
        e->get<PhysicsProbe>()->contacts.clear(); // their landings on the floor
    Entity* ball = makeSphere(scene(), {2.5f, 3, 0.5f}, 0.3f, 1);
    auto* probe = ball->add<PhysicsProbe>();
    simulate(1);
    ASSERT_FALSE(probe->contacts.empty());
    EXPECT_EQ(probe->contacts.front().entity, r[2]);
    EXPECT_EQ(probe->contacts.front().rigidbody, r[2]->get<Rigidbody>());
    auto& hit = r[2]->get<PhysicsProbe>()->contacts;
    for (auto* e : r)
        for (auto& c : e->get<PhysicsProbe>()->contacts)
            printf("DBG %p <- %s imp %f rel %f\n", (void*)e, c.entity->name().c_str(), c.impulse.length(),
                   c.relativeVelocity.length());
    ASSERT_FALSE(hit.empty());
    EXPECT_EQ(hit.front().entity, ball);
    for (const Collision& c : r[0]->get<PhysicsProbe>()->contacts)
        EXPECT_NE(c.entity, ball) << "its neighbours were not touched";
}

TEST_F(Chunks, AChunkSplitsWhereAMemberGoesAndThePartsMoveOn) {
    // A cantilever held by the world at its first block; taking the second away drops the rest.
    auto r = row(0.5f, 2.5f, 4, 1e6f);
    holdToWorld(*r[0], 1e6f);
    settle();
    ASSERT_EQ(stat("chunks"), 1);
    float held = r[0]->transform().position().y;
    scene().destroy(r[1]);
    simulate(0.5);
    EXPECT_EQ(stat("chunks"), 1) << "the two far blocks";
    EXPECT_NEAR(r[0]->transform().position().y, held, 0.02f);
    EXPECT_LT(r[3]->transform().position().y, 1.5f);
    EXPECT_NEAR(distance(r[2]->transform().position(), r[3]->transform().position()), 1, 0.01f)
        << "still welded";
    EXPECT_GE(stat("total.chunkSplits"), 1);
}

// The welded pair of MirroredWelds, inside one chunk: the load estimate shares the 98 N hanging from the
// pair as the two welds did, half each, and the one left alone carries all.
TEST_F(Chunks, AHangingPairInOneChunkBreaksAsItsTwoWeldsWould) {
    struct Case {
        const char* what;
        float upperLimit, lowerLimit;
        size_t breaks;
    };
    const Case cases[] = {
        {"each holds its half", 70, 70, 0},
        {"both too weak", 40, 55, 2},
        {"one breaks, the other holds alone", 40, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity* upper = block({0.5f, 10, 0.5f});
        holdToWorld(*upper, 1e6f);
        Entity* lower = block({0.5f, 9, 0.5f});
        for (auto [from, to, limit] :
             {std::tuple{upper, lower, c.upperLimit}, std::tuple{lower, upper, c.lowerLimit}}) {
            auto* j = from->add<FixedJoint>();
            j->connectedBody = to->get<Rigidbody>();
            j->enableCollision = true;
            j->breakForce = limit;
            j->breakTorque = 1.5f * limit;
        }
        simulate(0.5);
        EXPECT_EQ(stat("chunkMembers"), c.breaks == 2 ? 0 : 2) << "at rest, the two are one chunk";
        simulate(1.5);
        size_t broke = upper->get<PhysicsProbe>()->breaks.size() + lower->get<PhysicsProbe>()->breaks.size();
        EXPECT_EQ(broke, c.breaks);
        if (c.breaks < 2) {
            EXPECT_NEAR(lower->transform().position().y, 9, 0.05f);
        } else {
            EXPECT_LT(lower->transform().position().y, 1);
        }
        scene().destroy(upper);
        scene().destroy(lower);
        frames(1);
    }
}

TEST_F(Chunks, AMemberMovedByCodeLeavesItsChunk) {
    auto r = row(0.5f, 0.5f, 3, 500);
    settle();
    ASSERT_EQ(stat("chunks"), 1);
    r[2]->transform().setPosition({2.5f, 0.5f, 3});
    physicsOf(scene()).raycast({0, 5, 0}, {0, -1, 0}); // brings the world up to date
    EXPECT_EQ(stat("chunks"), 1);
    EXPECT_EQ(stat("chunkMembers"), 2);
    EXPECT_NEAR(r[2]->transform().position().z, 3, 1e-4f);
}

TEST_F(Chunks, SwitchedOffTheChunksGoBackToWelds) {
    auto r = row(0.5f, 0.5f, 3, 500);
    holdToWorld(*r[0], 500);
    settle();
    ASSERT_EQ(stat("chunks"), 1);
    physicsOf(scene()).setChunking(false);
    physicsOf(scene()).raycast({0, 5, 0}, {0, -1, 0});
    EXPECT_EQ(stat("chunks"), 0);
    EXPECT_EQ(stat("joints"), 3) << "two weld pairs and the ground weld";
    simulate(2);
    EXPECT_NEAR(r[2]->transform().position().y, 0.5f, 0.01f);
}

} // namespace
} // namespace destruct::test
