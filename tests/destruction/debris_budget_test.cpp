// The debris budget: admission, refusal or eviction when full, trimming, clearing, dead entries.
#include "destruction/destruction_fixture.h"

namespace destruct::test {
namespace {

using Budget = DestructionTest;

// Fills the settings' debris list by adding DebrieSets to pieces, then reads the outcome from
// listID, the list and destroying(). A place is asked for during the add, so the limit has to be
// set first. An admitted fragment's listID is its index in the list; a negative one means it holds
// no place. Removal finishes in a later frame, which keeps pointers readable right after a piece
// is let go.
TEST_F(Budget, AFullBudgetRefusesOrEvictsWithEvenChance) {
    int refused = 0, replaced = 0;
    for (int round = 0; round < 40; ++round) {
        ss().ClearDebris();
        // Lets the pieces dropped by ClearDebris finish going before the next three are made.
        frames(1);
        ss().maxDebris = 3;
        std::vector<DebrieSet*> first;
        for (int i = 0; i < 3; ++i) {
            first.push_back(piece({float(i), 5, 0})->add<DebrieSet>());
            EXPECT_EQ(first.back()->listID, i);
        }
        Entity* fourth = piece({5, 5, 0});
        auto* f = fourth->add<DebrieSet>();
        EXPECT_EQ(ss().debrisList.size(), 3u);
        if (f->listID < 0) {
            ++refused;
            EXPECT_TRUE(fourth->destroying()) << "a refused fragment dissolves";
        } else {
            ++replaced;
            // The newcomer takes over the evicted fragment's slot, so its index leads back to
            // itself and the size stays at 3.
            EXPECT_EQ(ss().debrisList[size_t(f->listID)].get(), fourth);
            int evicted = 0;
            for (auto* d : first)
                evicted += d->entity().destroying() ? 1 : 0;
            EXPECT_EQ(evicted, 1);
        }
    }
    // About 20 of the 40 rounds should go each way; asking for more than 8 leaves room for chance.
    EXPECT_GT(refused, 8);
    EXPECT_GT(replaced, 8);
}

TEST_F(Budget, LoweringTheLimitTrimsTheNewestWhenAsked) {
    ss().maxDebris = 200;
    std::vector<Entity*> all;
    for (int i = 0; i < 200; ++i) {
        all.push_back(piece({float(i % 20), 5, float(i / 20)}));
        all.back()->add<DebrieSet>();
    }
    ss().maxDebris = 50;
    ss().LimitUpdate();
    EXPECT_EQ(ss().debrisList.size(), 50u);
    // Index 49 is the last to stay and 50 the first to go.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(all[size_t(i)]->destroying(), i >= 50) << i;
}

TEST_F(Budget, DeadEntriesCountUntilReplacedAndClearingSkipsThem) {
    ss().maxDebris = 2;
    Entity* a = piece({0, 5, 0});
    a->add<DebrieSet>();
    Entity* b = piece({1, 5, 0});
    b->add<DebrieSet>();
    scene().destroy(a); // removed by something else: the entry stays
    frames(1);
    EXPECT_EQ(ss().debrisList.size(), 2u);
    // The list doesn't keep its entities alive: the entry turns empty but still takes up one of
    // the two places.
    EXPECT_FALSE(ss().debrisList[0]);
    ss().ClearDebris();
    EXPECT_TRUE(ss().debrisList.empty());
    EXPECT_TRUE(b->destroying());
}

TEST_F(Budget, LimitZeroRefusesEverything) {
    ss().maxDebris = 0;
    for (int i = 0; i < 10; ++i) {
        Entity* p = piece({float(i), 5, 0});
        // With an empty list there is nothing to evict, so refusal is the one possible outcome.
        EXPECT_LT(p->add<DebrieSet>()->listID, 0);
        EXPECT_TRUE(p->destroying());
    }
    EXPECT_TRUE(ss().debrisList.empty());
}

TEST_F(Budget, AFragmentThatGoesOnItsOwnLeavesTheRegistry) {
    ss().maxDebris = 1;
    auto* f = piece({0, 5, 0})->add<DebrieSet>();
    f->Dimolished(false, 1);
    EXPECT_TRUE(ss().debrisList.empty());
    auto* g = piece({1, 5, 0})->add<DebrieSet>();
    // Had the old entry stayed, the list would be full and this piece could be refused; index 0
    // with a limit of 1 shows that the place was freed.
    EXPECT_EQ(g->listID, 0) << "admitted by appending";
}

// The console can register any entity; one that is no fragment is simply removed when let go of.
TEST_F(Budget, AnEntryThatIsNoFragmentIsRemovedPlainly) {
    ss().maxDebris = 2;
    Entity* plain = piece({0, 5, 0});
    auto* fragment = piece({1, 5, 0})->add<DebrieSet>();
    // The fragment took index 0 when its DebrieSet was added, so the plain entity gets 1 although
    // it was created first.
    EXPECT_EQ(ss().DebriApprove(plain), 1);
    ss().ClearDebris();
    EXPECT_TRUE(plain->destroying());
    EXPECT_TRUE(fragment->entity().destroying());
    EXPECT_EQ(fragment->listID, -3) << "let go of by the budget, not unregistered by itself";
}

} // namespace
} // namespace destruct::test
