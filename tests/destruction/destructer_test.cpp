// Blocks: welding window, compatibility, joint strengths, wear, glass, breaking into fragments.
#include "destruction/destruction_fixture.h"

#include "platform/core/random.h"
#include "platform/physics/collision.h"
#include "platform/physics/fixed_joint.h"

#include <cmath>

namespace destruct::test {
namespace {

using Blocks = DestructionTest;

// Finds the joints held by this block's own entity. A weld that a neighbour made towards it sits
// on the neighbour and is not counted here, so tests of a pair look at both blocks.
std::vector<FixedJoint*> jointsOf(Destructer* d) {
    return d->entity().getAll<FixedJoint>();
}

/// A contact as the physics layer reports it, from `other` moving at `speed` relative to the block.
Collision contactWith(Entity& other, float speed) {
    // Only the speed along y is filled in, pointing down; tests pass it straight to
    // onCollisionEnter. The body is null when the other entity has none, as with floor() and a
    // bare piece().
    Collision c;
    c.entity = &other;
    c.rigidbody = other.get<Rigidbody>();
    c.relativeVelocity = {0, -speed, 0};
    return c;
}

// The rule is not symmetric: 9 joins 0, but 0 does not join 9, so the order of the first two
// arguments matters. Type 1 needs a shared parent, 0 and 5 join their own type without one, and -1
// joins neither itself nor 0 even under the same parent.
TEST_F(Blocks, JoinRules) {
    struct Case {
        int mine, other;
        bool sameParent, joins;
    };
    const Case cases[] = {{0, 0, false, true},  {1, 1, true, true},   {1, 1, false, false},
                          {9, 0, false, true},  {0, 9, false, false}, {-1, -1, true, false},
                          {-1, 0, true, false}, {5, 5, false, true},  {5, 6, false, false},
                          {9, 9, false, true}};
    for (auto& c : cases)
        EXPECT_EQ(Destructer::joins(c.mine, c.other, c.sameParent), c.joins)
            << c.mine << " on " << c.other << " same parent " << c.sameParent;
}

// The chosen slot stays below the entry count. With 3 entries, levels 0 and 1 share slot 0, level
// 2 takes slot 1 and levels 3 to 5 share slot 2; with 6 entries the level is the slot.
TEST_F(Blocks, DetailSlotChoice) {
    struct Case {
        int count;
        int slots[6]; // for levels 0..5
    };
    const Case cases[] = {{3, {0, 0, 1, 2, 2, 2}}, {5, {0, 1, 2, 3, 4, 4}}, {6, {0, 1, 2, 3, 4, 5}}};
    for (auto& c : cases)
        for (int level = 0; level <= 5; ++level)
            EXPECT_EQ(Destructer::slotFor(level, c.count), c.slots[level])
                << c.count << " entries, level " << level;
}

TEST_F(Blocks, StackedBlocksWeldDuringTheirWindow) {
    floor(0);
    Destructer* low = block({0, 0.5f, 0});
    // The low block's bottom face lies on the floor at 0 and its top touches the high block at 1.
    // Marking it earthed goes with the ground weld counted below.
    low->earthed = true;
    Destructer* high = block({0, 1.5f, 0});
    simulateReal(1.0);
    ASSERT_FALSE(jointsOf(high).empty());
    EXPECT_EQ(jointsOf(high)[0]->connectedBody.get(), low->entity().get<Rigidbody>());
    EXPECT_GE(jointsOf(low).size(), 2u) << "one weld to its neighbour, one to the ground";
    EXPECT_TRUE(low->cancolid);
    // This brings the total to 2.1 s, just past the two-second window that was still open at 1.0
    // s.
    simulateReal(1.1);
    EXPECT_FALSE(low->cancolid);
    EXPECT_FALSE(high->cancolid);
}

TEST_F(Blocks, TheWindowClosesInRealTimeWhilePaused) {
    floor(0);
    // At time scale 0 real time runs on while game time stands still. The window therefore runs
    // out after 2.1 real seconds before physics has reported a contact, and the contacts that come
    // once time resumes are too late to weld.
    clock().timeScale = 0;
    Destructer* low = block({0, 0.5f, 0});
    low->earthed = true;
    Destructer* high = block({0, 1.5f, 0});
    simulateReal(2.1);
    EXPECT_FALSE(low->cancolid);
    clock().timeScale = 1;
    simulateReal(0.5);
    EXPECT_TRUE(jointsOf(low).empty());
    EXPECT_TRUE(jointsOf(high).empty());
}

TEST_F(Blocks, EventsToldLateFindTheWindowAsTheirStepDid) {
    Destructer* a = block({0, 5, 0});
    Destructer* b = block({3, 5, 0});
    frames(1);
    simulateReal(1.5);
    Clock stepDue = clock();
    simulateReal(0.6);
    ASSERT_FALSE(a->cancolid) << "the window closed in frame time";
    float hp = a->hp;
    // As a step whose sub-steps ran over the frames after it fell due is told: under that frame's times.
    Clock now = clock();
    // Only the real-time pair is replaced, because a block's window counts real seconds. A
    // fragment's window counts game time, so its test also moves time and deltaTime.
    clock().realtimeSinceStartup = stepDue.realtimeSinceStartup;
    clock().unscaledDeltaTime = stepDue.unscaledDeltaTime;
    a->onCollisionEnter(contactWith(b->entity(), 1));
    a->onJointBreak(500);
    clock() = now;
    EXPECT_EQ(jointsOf(a).size(), 1u) << "its step fell due inside the window: a weld";
    EXPECT_EQ(a->hp, hp) << "and a break inside the window wears nothing";
    // The same two events are repeated under the present clock, 2.1 s in, and now have the
    // opposite outcome: no second weld, and the broken joint costs hp.
    a->onCollisionEnter(contactWith(b->entity(), 1));
    EXPECT_EQ(jointsOf(a).size(), 1u) << "a step due now is past it";
    a->onJointBreak(500);
    EXPECT_LT(a->hp, hp);
}

TEST_F(Blocks, BreakForceRanges) {
    struct Case {
        int joinType, level;
        float lo, hi;
    };
    // Each upper bound is 1.5 times the lower: 94.5 * 1.5 = 141.75 and 84 * 1.5 = 126. The bounds
    // depend on both the join type and the detail level.
    const Case cases[] = {{0, 0, 94.5f, 141.75f}, {1, 1, 36.162f, 54.243f}, {9, 3, 84, 126}};
    for (auto& c : cases) {
        ss().type = c.level;
        // Both blocks need this common parent because join type 1 welds only between siblings.
        Entity* parent = entity("p");
        Destructer* a = block({0, 0, 0}, c.joinType, "Stone", parent);
        Destructer* b = block({0, 1, 0}, c.joinType, "Stone", parent);
        // Repeated contacts with the same neighbour are not merged: each adds a joint with its own
        // drawn strength, so one pair yields 200 samples.
        for (int i = 0; i < 200; ++i)
            a->onCollisionEnter(contactWith(b->entity(), 1));
        auto joints = jointsOf(a);
        ASSERT_EQ(joints.size(), 200u);
        float mn = 1e9f, mx = 0;
        for (auto* j : joints) {
            mn = std::min(mn, j->breakForce);
            mx = std::max(mx, j->breakForce);
            EXPECT_FLOAT_EQ(j->breakTorque, 1.5f * j->breakForce);
        }
        EXPECT_GE(mn, c.lo * 0.9999f);
        EXPECT_LE(mx, c.hi * 1.0001f);
        // For the first case this asks for a value below 99.225, a tenth of the way into the
        // range. With evenly spread draws, 200 samples would hardly ever miss it, while a constant
        // strength fails here or at the upper check.
        EXPECT_LT(mn, c.lo * 1.05f) << "the range is used, not one value";
        EXPECT_GT(mx, c.hi * 0.95f);
        // Destroying the parent takes both blocks with it, and the frame after it completes the
        // removal before the next case builds its own pair.
        scene().destroy(parent);
        frames(1);
    }
}

TEST_F(Blocks, WearFromBrokenJointsAndContacts) {
    ss().type = 0;
    Destructer* d = block({0, 5, 0});
    frames(1);
    // The window is closed by hand, since a contact inside it welds and costs no hp. The frame
    // before lets the block start up first, so that starting cannot reopen it.
    d->cancolid = false;
    Entity* other = &block({3, 5, 0})->entity();
    Entity* debris = piece({6, 5, 0});
    Entity* ground = floor(-10);
    struct Case {
        bool damage;
        int level;
        Entity* other;
        float speed;
        float cost;
    };
    // At level 1 the speed factor is exactly 1: a contact at 0.1 m/s is the threshold itself.
    const Case cases[] = {{true, 0, other, 10, 11},     {true, 0, debris, 10, 11.0f / 3},
                          {true, 0, ground, 10, 26.4f}, {false, 0, other, 10, 0},
                          {true, 1, other, 0.1f, 0},    {true, 1, other, 0.2f, 0.2f},
                          {true, -1, other, 10, 0}};
    for (auto& c : cases) {
        ss().ProDest = c.damage;
        ss().type = c.level;
        // Refilled for each case so that the cost reads as 1000 - hp and wear neither adds up nor
        // breaks the block.
        d->hp = 1000;
        d->onCollisionEnter(contactWith(*c.other, c.speed));
        EXPECT_NEAR(1000 - d->hp, c.cost, 1e-3) << c.other->name() << " at " << c.speed;
    }
    ss().type = 0;
    ss().ProDest = true;
    d->hp = 1000;
    d->onJointBreak(100);
    EXPECT_NEAR(1000 - d->hp, 3.047f, 1e-3);
    // Unlike contacts, broken joints still wear the block with ProDest off, and here cost more: 5
    // instead of 3.047 for the same force.
    ss().ProDest = false;
    d->hp = 1000;
    d->onJointBreak(100);
    EXPECT_NEAR(1000 - d->hp, 5, 1e-4);
}

TEST_F(Blocks, GlassIsWeakerAndLight) {
    Random::global().seed(9);
    Destructer* stone = block({0, 5, 0}, 0, "Stone");
    frames(1);
    // Seeding again with the same number gives the glass block the same random draws as the stone
    // one. The exact ratios of 13 and 5 hold only while both sides create the block and run one
    // frame in the same order.
    Random::global().seed(9);
    Destructer* glass = block({5, 5, 0}, 0, "Glass");
    frames(1);
    EXPECT_NEAR(glass->hp, stone->hp / 13, 1e-4);
    EXPECT_NEAR(glass->tensity, stone->tensity / 5, 1e-4);
    EXPECT_FLOAT_EQ(glass->entity().get<Rigidbody>()->mass, 0.33f);
}

TEST_F(Blocks, BreakingSpawnsFragmentsOnceInheritingMaterialVelocityAndGravity) {
    ss().type = 0;
    Destructer* d = block({0, 5, 0}, 0, "Brick");
    d->debs = {Debrie{{TemplateRef{twoPieces().name()}}}};
    Rigidbody* body = d->entity().get<Rigidbody>();
    // Gravity off and a sideways speed are set on the block so that finding them on the pieces
    // shows they were handed over.
    body->useGravity = false;
    frames(1);
    body->setVelocity({3, 0, 0});
    d->Dead();
    // The second call must have no effect; a second break would leave four pieces instead of two.
    d->Dead();
    frames(1);
    auto pieces = scene().findWithTag("Debries");
    ASSERT_EQ(pieces.size(), 2u);
    for (Entity* p : pieces) {
        EXPECT_EQ(p->get<MeshRenderer>()->sharedMaterial()->name, "Brick (Instance)")
            << "the block's material, copied when the fragment checked it for glass";
        auto* pb = p->get<Rigidbody>();
        ASSERT_NE(pb, nullptr);
        EXPECT_FALSE(pb->useGravity);
        EXPECT_NEAR(pb->velocity().x, 3, 0.2);
        EXPECT_NEAR(pb->mass, DebrieSet::levelMassFactor(0), 1e-4) << "the body its initialisation gave it";
        EXPECT_EQ(p->get<DebrieSet>()->joinType, 0);
        EXPECT_EQ(p->transform().parent(), nullptr) << "pieces move to the block's parent";
    }
    EXPECT_EQ(scene().findAll<Destructer>().size(), 0u);
}

TEST_F(Blocks, DetailLevelMinusOneNeverBreaks) {
    ss().type = -1;
    Destructer* d = block({0, 5, 0});
    // Fragments are supplied so that the level, and not a lack of templates, is what keeps the
    // block whole.
    d->debs = {Debrie{{TemplateRef{twoPieces().name()}}}};
    frames(1);
    d->Damage(1e6f);
    frames(1);
    EXPECT_FALSE(d->dest);
    EXPECT_EQ(scene().countWithTag("Debries"), 0);
}

// The console writes the record's level unchecked; blocks, fragments and explosions read it held to
// the range, so a level below it keeps blocks whole as the lowest does.
TEST_F(Blocks, ALevelOutsideTheRangeActsAsTheNearestEnd) {
    struct Case {
        int level;
        bool breaks;
        int actsAs;
    } cases[] = {{-4, false, -1}, {9, true, 5}};
    for (const Case& c : cases) {
        ss().type = c.level;
        Destructer* d = block({0, 5, 0});
        d->debs = {Debrie{{TemplateRef{twoPieces().name()}}}};
        frames(1);
        d->Dead();
        frames(1);
        EXPECT_EQ(scene().countWithTag("Debries") > 0, c.breaks) << c.level;
        for (Entity* p : scene().findWithTag("Debries")) {
            EXPECT_FLOAT_EQ(p->get<DebrieSet>()->mlt, DebrieSet::levelMassFactor(c.actsAs)) << c.level;
            scene().destroy(p);
        }
        // A block that broke has removed itself, so d may be used only in the unbroken case.
        // Blocks and fragments are cleared here because the tag count covers the whole scene and
        // would carry over into the next case.
        if (!c.breaks) scene().destroy(&d->entity());
        frames(1);
    }
}

} // namespace
} // namespace destruct::test
