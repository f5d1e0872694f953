// Component lifecycle through the real frame loop: activation, start, enable, removal at frame end.
#include "support/scene_test_context.h"

#include "platform/scene/entity.h"

#include <gmock/gmock.h>

namespace destruct::test {
namespace {

using ::testing::ElementsAre;

/// Adds a second recorder from its own activation step and reports whether it is readable then.
class AddsInAwake : public Component {
    DESTRUCT_COMPONENT(AddsInAwake)
  public:
    bool childAwakeBeforeReturn = false;
    void awake() override {
        // This add is nested inside another component's awake, yet it must still finish the
        // recorder's awake and enable before returning. Checking the last log entry proves that
        // enable has already run, not just awake.
        auto* r = entity().add<Recorder>();
        childAwakeBeforeReturn = r->awakened() && Recorder::log().back() == "rec:enable";
    }
};
DESTRUCT_REGISTER_COMPONENT(AddsInAwake);

/// Asks for another entity's removal from its own removal, while the sweep runs.
class TakesAlong : public Component {
    DESTRUCT_COMPONENT(TakesAlong)
  public:
    Ref<Entity> other;
    // Runs in the middle of the sweep, so this request grows the set of removals while it is being
    // worked through.
    void onDestroy() override { scene()->destroy(other.get()); }
};

using Lifecycle = SceneTestContext;

TEST_F(Lifecycle, AddingToAnActiveEntityActivatesBeforeAddReturns) {
    Entity* e = entity("e");
    auto* r = e->add<Recorder>();
    EXPECT_TRUE(r->awakened());
    EXPECT_THAT(Recorder::log(), ElementsAre("rec:awake", "rec:enable"));
    // Two frames but a single start entry: start waits for a frame and then runs once.
    frames(2);
    EXPECT_THAT(Recorder::log(), ElementsAre("rec:awake", "rec:enable", "rec:start"));

    auto* a = entity("f")->add<AddsInAwake>();
    EXPECT_TRUE(a->childAwakeBeforeReturn);
}

TEST_F(Lifecycle, SceneBuildRunsEveryActivationBeforeAnyStart) {
    // Between beginBuild and endBuild activation is held back, so the log stays empty even though
    // every recorder has been added. endBuild then runs awake and enable for one component after
    // another in creation order, and start waits for the next frame.
    scene().beginBuild();
    for (const char* name : {"a", "b", "c"})
        entity(name)->add<Recorder>()->label = name;
    EXPECT_TRUE(Recorder::log().empty());
    scene().endBuild();
    frames(1);
    EXPECT_THAT(Recorder::log(), ElementsAre("a:awake", "a:enable", "b:awake", "b:enable", "c:awake",
                                             "c:enable", "a:start", "b:start", "c:start"));
}

TEST_F(Lifecycle, StartRunsBeforeFirstUpdateAndInactiveEntitiesWait) {
    // Updates go unlogged unless asked for, which is why the other tests can run frames and still
    // compare the log exactly.
    Recorder::logUpdates = true;
    Entity* parent = entity("p");
    parent->setActive(false);
    // The child itself is never switched off; its inactive parent alone keeps it from waking.
    Entity* child = entity("c", {}, parent);
    child->add<Recorder>();
    frames(1);
    EXPECT_TRUE(Recorder::log().empty()) << "nothing runs while an ancestor is inactive";
    parent->setActive(true);
    frames(1);
    EXPECT_THAT(Recorder::log(), ElementsAre("rec:awake", "rec:enable", "rec:start", "rec:update"));
    // The disable entry is expected at once, with no frame in between, because deactivation takes
    // effect inside the call.
    parent->setActive(false);
    EXPECT_EQ(Recorder::log().back(), "rec:disable");
}

TEST_F(Lifecycle, DestroyTakesEffectAtEndOfFrameAndHandlesReadNull) {
    Entity* parent = entity("parent");
    Entity* child = entity("child", {}, parent);
    auto* r = child->add<Recorder>();
    Ref<Entity> parentRef(parent), childRef(child);
    Ref<Recorder> recRef(r);
    frames(1);

    // destroy only marks the parent and what hangs below it. Handles, names and components stay
    // readable until the sweep, so code later in the same step can still use them.
    scene().destroy(parent);
    EXPECT_TRUE(parentRef) << "still readable in the same step";
    EXPECT_EQ(child->name(), "child");
    EXPECT_TRUE(child->destroying());
    // Calls the sweep directly instead of running a frame, which shows that the removal happens
    // here and in no other step.
    scene().sweepRemovals();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_FALSE(recRef);
    // A handle whose target has been removed reads as null but still differs from one that was
    // never set.
    EXPECT_TRUE(childRef.dangling());
    EXPECT_THAT(Recorder::log(),
                ElementsAre("rec:awake", "rec:enable", "rec:start", "rec:disable", "rec:destroy"));
    EXPECT_EQ(scene().findByPath("parent"), nullptr);
}

TEST_F(Lifecycle, DestroyingAComponentKeepsItsEntity) {
    Entity* e = entity("e");
    auto* r = e->add<Recorder>();
    Ref<Recorder> ref(r);
    scene().destroy(r);
    EXPECT_TRUE(ref);
    EXPECT_EQ(e->get<Recorder>(), r) << "still readable until the end of the frame";
    EXPECT_TRUE(r->destroying());
    frames(1);
    EXPECT_FALSE(ref);
    EXPECT_NE(scene().findById(e->id()), nullptr);
}

// Removes scattered entries from both the root list and one child list, where careless erasing
// would skip or reorder neighbours. Of 14 entities (parent, six roots, six kids, one grandchild),
// seven go: r1, r3, r5, k0, k2, k4 and g. That leaves the seven counted at the end.
TEST_F(Lifecycle, ManyRemovalsAtOnceKeepTheOrderOfWhatStays) {
    std::vector<Entity*> roots, kids;
    Entity* parent = entity("parent");
    for (int i = 0; i < 6; ++i) {
        roots.push_back(entity("r" + std::to_string(i)));
        kids.push_back(entity("k" + std::to_string(i), {}, parent));
    }
    Entity* grandchild = entity("g", {}, kids[4]);
    // roots[5] is missing from the destroy list below; it goes only because roots[1] asks for it
    // while being removed itself.
    roots[1]->add<TakesAlong>()->other.reset(roots[5]);
    // The grandchild is named here and also falls under kids[4], so it is asked for twice but must
    // be removed and counted once.
    for (Entity* e : {roots[1], roots[3], kids[0], kids[2], kids[4], grandchild})
        scene().destroy(e);
    frames(1);
    EXPECT_THAT(scene().roots(), ElementsAre(parent, roots[0], roots[2], roots[4]))
        << "a removal asked for during the sweep goes in the same sweep";
    EXPECT_THAT(parent->transform().children(), ElementsAre(kids[1], kids[3], kids[5]));
    EXPECT_EQ(scene().entityCount(), 7u);
}

TEST_F(Lifecycle, TagQueriesSeeOnlyActiveEntitiesInCreationOrder) {
    Entity* a = entity("a");
    Entity* b = entity("b");
    Entity* c = entity("c");
    // Tags are set in the order c, a, b so that a result in tagging order would differ from the
    // expected creation order.
    c->setTag("Debries");
    a->setTag("Debries");
    b->setTag("Debries");
    b->setActive(false);
    auto found = scene().findWithTag("Debries");
    EXPECT_THAT(found, ElementsAre(a, c));
    EXPECT_EQ(scene().countWithTag("Debries"), 2);
}

TEST_F(Lifecycle, ReparentingKeepsWorldPoseOrLocalPose) {
    Entity* p = entity("p", {10, 0, 0});
    p->transform().setRotation(Quat::euler(0, 90, 0));
    p->transform().setLocalScale({2, 2, 2});
    Entity* a = entity("a", {1, 2, 3});
    // Passing true keeps the world pose, so the local values must absorb the parent's: with a
    // parent scale of 2, the local scale has to become 0.5 for the world scale to stay 1.
    a->transform().setParent(p, true);
    Vec3 w = a->transform().position();
    EXPECT_NEAR(w.x, 1, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    EXPECT_NEAR(w.z, 3, 1e-4);
    EXPECT_NEAR(a->transform().lossyScale().x, 1, 1e-5);

    Entity* b = entity("b", {1, 0, 0});
    b->transform().setParent(p, false);
    EXPECT_EQ(b->transform().localPosition(), Vec3(1, 0, 0));
    Vec3 bw = b->transform().position(); // 90 degrees of yaw turns +X into -Z, scaled by 2
    EXPECT_NEAR(bw.x, 10, 1e-4);
    EXPECT_NEAR(bw.z, -2, 1e-4);
    // b was attached after a and so sits at index 1; moving it to 0 must make it the first child.
    EXPECT_EQ(b->transform().siblingIndex(), 1);
    b->transform().setSiblingIndex(0);
    EXPECT_EQ(p->transform().child(0), b);
}

} // namespace
} // namespace destruct::test
