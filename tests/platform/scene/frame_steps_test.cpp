// Per-frame steps reach exactly the components whose type has them, in start order, step by step.
#include "support/scene_test_context.h"

#include "platform/scene/entity.h"

#include <gmock/gmock.h>

namespace destruct::test {
namespace {

using ::testing::ElementsAre;

std::vector<std::string>& steps() {
    static std::vector<std::string> log;
    return log;
}

class Quiet : public Component {
    DESTRUCT_COMPONENT(Quiet)
  public:
    std::string label;
    void note(const char* step) { steps().push_back(label + ":" + step); }
};

/// Overrides a step its base lacks without declaring itself: it must still be walked.
class LoudQuiet : public Quiet {
  public:
    void update() override { note("update"); }
};

class FixedOnly : public Quiet {
    DESTRUCT_COMPONENT(FixedOnly)
  public:
    void fixedUpdate() override { note("fixed"); }
};

class LateOnly : public Quiet {
    DESTRUCT_COMPONENT(LateOnly)
  public:
    void lateUpdate() override { note("late"); }
};

/// Inherits its fixed step and adds the other two.
class AllSteps : public FixedOnly {
    DESTRUCT_COMPONENT(AllSteps)
  public:
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
};

class FrameSteps : public SceneTestContext {
  protected:
    template <class T> T* make(const char* label) {
        T* c = entity(label)->add<T>();
        c->label = label;
        return c;
    }
    /// The steps of the next frame, which runs exactly one fixed step.
    std::vector<std::string> nextFrame() {
        steps().clear();
        frames(1);
        return steps();
    }
};

TEST_F(FrameSteps, EachStepWalksOnlyItsOwnComponentsInStartOrder) {
    clock().fixedDeltaTime = 1.0f / 64; // exact in binary: one fixed step every frame
    frameDt = 1.0 / 64;
    make<LateOnly>("a");
    AllSteps* b = make<AllSteps>("b");
    make<Quiet>("c");
    make<LoudQuiet>("d");
    make<FixedOnly>("e");
    EXPECT_THAT(nextFrame(), ElementsAre("b:update", "d:update", "a:late", "b:late"))
        << "started this frame, after its fixed steps";
    EXPECT_THAT(nextFrame(), ElementsAre("b:fixed", "e:fixed", "b:update", "d:update", "a:late", "b:late"));

    b->setEnabled(false);
    EXPECT_THAT(nextFrame(), ElementsAre("e:fixed", "d:update", "a:late"));
    b->setEnabled(true);
    EXPECT_THAT(nextFrame(), ElementsAre("b:fixed", "e:fixed", "b:update", "d:update", "a:late", "b:late"))
        << "a component enabled again keeps its place";
    scene().destroy(b);
    EXPECT_THAT(nextFrame(), ElementsAre("e:fixed", "d:update", "a:late")) << "nor once its removal is asked";
    EXPECT_THAT(nextFrame(), ElementsAre("e:fixed", "d:update", "a:late"));
}

} // namespace
} // namespace destruct::test
