// Input: touch phases frame by frame, axes and the back key.
#include "platform/input/input.h"

#include "support/scene_test_context.h"

namespace destruct::test {
namespace {

// Pushes events straight into the scene's Input and checks what the following frames expose. A
// push is only queued; the next frame turns the queue into touches with a phase, a position and a
// movement since the frame before. The tests therefore alternate pushes with frames(1) and compare
// the flattened text of `seen()`, which keeps fingers in a fixed order.
class InputFrames : public SceneTestContext {
  protected:
    Input& input() { return Input::of(scene()); }
    /// "id:phase@x,y+dx" for every touch of the current frame.
    std::vector<std::string> seen() {
        // Coordinates are cut to whole numbers and the y part of the movement is left out, so a
        // purely vertical move shows in the position alone.
        std::vector<std::string> out;
        for (const Touch& t : input().touches())
            out.push_back(std::to_string(t.fingerId) + ":" + touchPhaseName(t.phase) + "@" +
                          std::to_string(int(t.position.x)) + "," + std::to_string(int(t.position.y)) + "+" +
                          std::to_string(int(t.deltaPosition.x)));
        return out;
    }
    using Seen = std::vector<std::string>;
};

TEST_F(InputFrames, ATouchGoesThroughItsPhasesOneFrameAtATime) {
    input().pushTouch(TouchAction::Down, {10, 20});
    frames(1);
    EXPECT_EQ(seen(), (Seen{"0:began@10,20+0"}));
    frames(1);
    EXPECT_EQ(seen(), (Seen{"0:stationary@10,20+0"}));
    input().pushTouch(TouchAction::Move, {15, 20});
    input().pushTouch(TouchAction::Move, {30, 25});
    frames(1);
    // The movement is measured from the last frame's position, 30 - 10 = 20, not from the 15
    // passed on the way.
    EXPECT_EQ(seen(), (Seen{"0:moved@30,25+20"})) << "moves of one frame add up";
    input().pushTouch(TouchAction::Up, {31, 25});
    frames(1);
    // An Up brings its own position, hence 31 - 30 = 1, and the touch is still listed in the frame
    // that ends it.
    EXPECT_EQ(seen(), (Seen{"0:ended@31,25+1"}));
    frames(1);
    EXPECT_EQ(input().touchCount(), 0);
}

TEST_F(InputFrames, AQuickTapIsSeenInTwoFramesAndFingersAreSeparate) {
    input().pushTouch(TouchAction::Down, {5, 5}, 1);
    input().pushTouch(TouchAction::Down, {50, 50}, 2);
    input().pushTouch(TouchAction::Up, {5, 5}, 1);
    input().pushTouch(TouchAction::Move, {99, 99}, 7); // a finger that never went down
    frames(1);
    // Finger 1 is already up in the queue, but its end is held back a frame so that polling code
    // sees the touch begin. The stray move of finger 7 creates no touch.
    EXPECT_EQ(seen(), (Seen{"1:began@5,5+0", "2:began@50,50+0"}));
    frames(1);
    EXPECT_EQ(seen(), (Seen{"1:ended@5,5+0", "2:stationary@50,50+0"}));
    frames(1);
    EXPECT_EQ(seen(), (Seen{"2:stationary@50,50+0"}));
}

TEST_F(InputFrames, AxesHoldTheirClampedValueAndTheBackKeyLastsOneFrame) {
    EXPECT_TRUE(input().setAxis("Horizontal", 3));
    EXPECT_TRUE(input().setAxis("Vertical", -0.5f));
    // An unknown axis name is refused, and reading it below gives 0.
    EXPECT_FALSE(input().setAxis("Jump", 1));
    input().pressCancel();
    EXPECT_FALSE(input().cancelDown()) << "not before the frame takes it";
    frames(1);
    EXPECT_TRUE(input().cancelDown());
    frames(1);
    EXPECT_FALSE(input().cancelDown());
    // The 3 was clamped to 1, and it is still there two frames later: an axis keeps its value
    // until it is set again.
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), 1);
    EXPECT_FLOAT_EQ(input().axis("Vertical"), -0.5f);
    EXPECT_FLOAT_EQ(input().axis("Jump"), 0);
}

} // namespace
} // namespace destruct::test
