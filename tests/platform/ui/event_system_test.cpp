// The event system: taps click the widget under them, drags go to the handler that heard the press.
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/slider.h"
#include "ui_fixture.h"

#include <vector>

namespace destruct::test {
namespace {

// Records each callback as text, "name x,dx" with both numbers cut to integers, so a test can
// compare a whole gesture, order included, with one list.
class Stick : public Component, public PointerHandler {
    DESTRUCT_COMPONENT(Stick)
  public:
    std::vector<std::string> calls;
    void onPointerDown(const PointerEvent& e) override { note("down", e); }
    void onBeginDrag(const PointerEvent& e) override { note("begin", e); }
    void onDrag(const PointerEvent& e) override { note("drag", e); }
    void onPointerUp(const PointerEvent& e) override { note("up", e); }

  private:
    void note(const char* what, const PointerEvent& e) {
        calls.push_back(std::string(what) + " " + std::to_string(int(e.position.x)) + "," +
                        std::to_string(int(e.delta.x)));
    }
};

class PointerRouting : public UiTest {
  protected:
    Input& input() { return Input::of(scene()); }
    // Both touches are queued before a frame runs, so this also covers a tap that begins and ends
    // between two frames.
    void tap(Vec2 at) {
        input().pushTouch(TouchAction::Down, at);
        input().pushTouch(TouchAction::Up, at);
        frames(2);
    }
    // The listener holds a reference to the counter, so `clicks` must live as long as the button
    // can be clicked.
    Button* button(const std::string& name, Vec2 pos, int& clicks) {
        auto* b = panel(name, pos, {200, 100})->add<Button>();
        b->onClick.addListener([&clicks] { ++clicks; });
        return b;
    }
};

TEST_F(PointerRouting, ATapClicksTheButtonUnderIt) {
    int clicks = 0, hidden = 0;
    button("Ok", {}, clicks);
    Button* under = button("Under", {}, hidden);
    under->entity().transform().setSiblingIndex(0); // drawn first, so covered by Ok
    // The centre of the 1920x1080 screen, where both buttons lie. Each covers x 860 to 1060 and y
    // 490 to 590, so the second tap at (100, 100) misses them.
    tap({960, 540});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(hidden, 0) << "only the topmost widget hears the touch";
    tap({100, 100});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerRouting, ReleasingOffTheButtonCancelsTheClick) {
    int clicks = 0;
    button("Ok", {}, clicks);
    input().pushTouch(TouchAction::Down, {960, 540});
    frames(1);
    // Well past the right edge at 1060, although the press began inside.
    input().pushTouch(TouchAction::Move, {1500, 540});
    frames(1);
    input().pushTouch(TouchAction::Up, {1500, 540});
    frames(1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerRouting, PressDragAndReleaseGoToTheNearestHandlerUpTheParents) {
    Entity* area = panel("Area", {}, {400, 400});
    auto* stick = area->add<Stick>();
    panel("Knob", {}, {50, 50}, area); // touched first, handled by its parent
    input().pushTouch(TouchAction::Down, {960, 540});
    frames(1);
    input().pushTouch(TouchAction::Move, {965, 540}); // under the drag threshold
    frames(1);
    input().pushTouch(TouchAction::Move, {1000, 540});
    frames(1);
    input().pushTouch(TouchAction::Move, {2000, 540}); // far off the area: still its drag
    frames(1);
    input().pushTouch(TouchAction::Up, {2000, 540});
    frames(1);
    // The 5-pixel move leaves no entry. The drag then begins with 1000 - 965 = 35, counted from
    // the previous move and not from the press at 960, and the same event is also delivered as the
    // first drag. The release does not move, so its delta is 0.
    EXPECT_EQ(stick->calls, (std::vector<std::string>{"down 960,0", "begin 1000,35", "drag 1000,35",
                                                      "drag 2000,1000", "up 2000,0"}));
    EXPECT_FALSE(scene().system<EventSystem>().isPointerOverWidget(0));
}

TEST_F(PointerRouting, DraggingASliderFollowsTheFinger) {
    auto* s = panel("Speed", {}, {1000, 40})->add<Slider>();
    s->setMaxValue(2);
    std::vector<float> values;
    s->onValueChanged.addListener([&](float v) { values.push_back(v); });
    // The slider is 1000 wide and centred at 960, so its left edge is at 460. The press alone sets
    // the value: 250 / 1000 of the range 0 to 2 is 0.5.
    input().pushTouch(TouchAction::Down, {460 + 250, 540}); // a quarter along
    frames(1);
    // x is 1760, beyond the right edge at 1460, so the value stops at the maximum of 2.
    input().pushTouch(TouchAction::Move, {460 + 1000 + 300, 540}); // past the right end
    frames(1);
    EXPECT_EQ(values, (std::vector<float>{0.5f, 2.0f}));
}

} // namespace
} // namespace destruct::test
