// Fragments: budget admission, bodies, brief welding with a contact limit, glass, dissolving.
#include "destruction/destruction_fixture.h"

#include "platform/physics/collision.h"
#include "platform/physics/fixed_joint.h"

#include <functional>

namespace destruct::test {
namespace {

using Fragments = DestructionTest;

// Builds a contact by hand so a test can call onCollisionEnter directly, without running physics.
// The body is looked up on the other entity at call time, so a target needs its DebrieSet added
// first to have one. relativeVelocity keeps its default.
Collision contactWith(Entity& other) {
    Collision c;
    c.entity = &other;
    c.rigidbody = other.get<Rigidbody>();
    return c;
}

// The factors follow 1/sqrt(2 * (level + 1)) from level 0 up: level 1 gives 1/sqrt(4) = 0.5 and
// level 5 gives 1/sqrt(12) = 0.2887. Level -1 would divide by zero in that formula and shares
// level 0's 0.7071. No frame runs between add and the checks, so the level must be set before the
// component is added.
TEST_F(Fragments, ActivationRegistersAndGivesALightBody) {
    const float factors[] = {0.7071f, 0.7071f, 0.5f, 0.4082f, 0.3536f, 0.3162f, 0.2887f}; // levels -1..5
    for (int level = -1; level <= 5; ++level) {
        ss().type = level;
        Entity* p = piece({0, 5, 0});
        auto* f = p->add<DebrieSet>();
        EXPECT_GE(f->listID, 0);
        ASSERT_NE(p->get<Rigidbody>(), nullptr);
        EXPECT_NEAR(p->get<Rigidbody>()->mass, factors[level + 1], 1e-4) << level;
        EXPECT_EQ(p->get<Rigidbody>()->solverIterations, 4);
        EXPECT_TRUE(f->inited);
    }
}

TEST_F(Fragments, JoinsUntilTheContactLimitAndGlassNever) {
    // With a limit of 3, contacts one to three each add a joint, the third also closes the window,
    // and contacts four and five add nothing.
    ss().conatctsLimit = 3;
    Entity* target = piece({2, 5, 0});
    target->add<DebrieSet>()->joinType = 0;
    Entity* p = piece({0, 5, 0});
    auto* f = p->add<DebrieSet>();
    f->joinType = 0;
    for (int i = 0; i < 5; ++i)
        f->onCollisionEnter(contactWith(*target));
    EXPECT_EQ(p->getAll<FixedJoint>().size(), 3u) << "the contact that reaches the limit still welds";
    EXPECT_FALSE(f->cancolid);
    for (auto* j : p->getAll<FixedJoint>())
        EXPECT_FLOAT_EQ(j->breakForce, j->breakTorque);

    Entity* g = piece({4, 5, 0});
    // The material must be named before the DebrieSet is added, because isGlass, the scale and the
    // mass are checked straight after. The scale becomes 0.5 * 0.99 = 0.495, the mass 0.7071 / 1.5
    // = 0.4714.
    g->get<MeshRenderer>()->materialName = "Glass";
    auto* glass = g->add<DebrieSet>();
    glass->joinType = 0;
    EXPECT_TRUE(glass->isGlass);
    EXPECT_NEAR(g->transform().localScale().x, 0.5f * 0.99f, 1e-5);
    EXPECT_NEAR(g->get<Rigidbody>()->mass, DebrieSet::levelMassFactor(0) / 1.5f, 1e-5);
    // The join types match, as they did for the pair that welded above, so being glass is what
    // keeps this contact from making a joint.
    glass->onCollisionEnter(contactWith(*target));
    EXPECT_TRUE(g->getAll<FixedJoint>().empty());
}

TEST_F(Fragments, WindowClosesAfterAFifthOfASecond) {
    Entity* p = piece({0, 5, 0});
    auto* f = p->add<DebrieSet>();
    // The two waits bracket the 0.2 s limit: still open at 0.15 s, closed by 0.25 s.
    simulate(0.15);
    EXPECT_TRUE(f->cancolid);
    simulate(0.1);
    EXPECT_FALSE(f->cancolid);
}

/// Tells `f` of a contact under `told`'s running times, as a step whose sub-steps ran over the frames
/// after it fell due is told of, then puts the frame's own times back.
void toldUnder(Clock& clock, const Clock& told, const std::function<void()>& f) {
    // The whole clock is saved and put back, so a change f makes to it is lost too. Just the four
    // running times are replaced; f sees the other settings, such as the time scale, as they are
    // now.
    Clock now = clock;
    clock.time = told.time;
    clock.deltaTime = told.deltaTime;
    clock.realtimeSinceStartup = told.realtimeSinceStartup;
    clock.unscaledDeltaTime = told.unscaledDeltaTime;
    f();
    clock = now;
}

TEST_F(Fragments, AContactToldLateFindsTheWindowAsItsStepDid) {
    Entity* target = piece({2, 5, 0});
    target->add<DebrieSet>()->joinType = 0;
    auto* f = piece({0, 5, 0})->add<DebrieSet>();
    f->joinType = 0;
    frames(1);
    simulate(0.15);
    Clock stepDue = clock();
    simulate(0.1);
    ASSERT_FALSE(f->cancolid) << "the window closed in frame time";
    // The weld is expected although cancolid is already false, so the decision has to come from
    // the clock the contact is told under and not from the flag alone.
    toldUnder(clock(), stepDue, [&] { f->onCollisionEnter(contactWith(*target)); });
    EXPECT_EQ(f->entity().getAll<FixedJoint>().size(), 1u) << "its step fell due inside the window";
    f->onCollisionEnter(contactWith(*target));
    EXPECT_EQ(f->entity().getAll<FixedJoint>().size(), 1u) << "a step due now is past it";

    // One that began in such events runs its window from the time they were told under.
    Clock bornDue = clock();
    simulate(0.15);
    DebrieSet* late = nullptr;
    toldUnder(clock(), bornDue, [&] { late = piece({4, 5, 0})->add<DebrieSet>(); });
    frames(1);
    EXPECT_TRUE(late->cancolid);
    // About 0.22 s have now passed since bornDue, but little more than 0.07 s since the fragment
    // was really created. A window counted from its creation frame would still be open here.
    simulate(0.07);
    EXPECT_FALSE(late->cancolid) << "0.2 s after the frame its step fell due in";
}

TEST_F(Fragments, DissolveAtSpeedOne) {
    Entity* small = piece({0, 5, 0}, 0.5f);
    Entity* large = piece({5, 5, 0}, 9.0f);
    // Refs turn false once their entity is gone, whereas the raw pointers may be used only until
    // the frame that removes it has run.
    Ref<Entity> smallRef(small), largeRef(large);
    small->add<DebrieSet>()->Dimolished(false, 1);
    EXPECT_EQ(small->layer(), 2);
    EXPECT_TRUE(small->destroying()) << "a small one goes in the same frame";
    large->add<DebrieSet>()->Dimolished(false, 1);
    EXPECT_EQ(large->layer(), 2);
    EXPECT_FALSE(large->destroying());
    // The frame cap makes a fragment that never finishes shrinking fail the test rather than hang
    // it.
    for (int i = 0; i < 200 && largeRef; ++i)
        frames(1);
    EXPECT_FALSE(smallRef);
    EXPECT_FALSE(largeRef) << "a large one shrinks to 7 and goes";
}

TEST_F(Fragments, DimolishedOnAnInactiveFragmentRemovesAtOnce) {
    Entity* p = piece({0, 5, 0});
    auto* f = p->add<DebrieSet>();
    // No frame runs after this, so removal and unregistering must both happen inside the
    // Dimolished call itself. The listID of -3 cannot be mistaken for a registered one, which is 0
    // or more.
    p->setActive(false);
    f->Dimolished(false, 1);
    EXPECT_TRUE(p->destroying());
    EXPECT_EQ(f->listID, -3);
    EXPECT_TRUE(ss().debrisList.empty()) << "it unregistered itself";
}

} // namespace
} // namespace destruct::test
