// Desktop events become touches, axes and the back key, in screen pixels from the bottom left.
#include "platform/desktop/desktop_input.h"

#include "platform/input/input.h"
#include "support/scene_test_context.h"

#include <SDL2/SDL_events.h>

namespace destruct::test {
namespace {

// Feeds hand-made SDL events to a DesktopInput and, after running a frame, reads what the scene's
// Input reports. Mouse positions arrive in window points and fingers as fractions of the window,
// both from the top left; the expected touches are in pixels from the bottom left. A frame must
// run between sending and checking, or the events would not yet show. The two flags of send say
// whether an overlay leaves the pointer and the keys to the game.
class DesktopEvents : public SceneTestContext {
  protected:
    DesktopEvents() { desk.setWindowSize(640, 360, 1280, 720); } // a high-density screen: 2 pixels a point

    void send(const SDL_Event& e, bool pointerFree = true, bool keysFree = true) {
        desk.handle(e, scene(), pointerFree, keysFree);
    }
    // SDL_Event is a union, so motion and button events each fill their own member. which tells a
    // real mouse from SDL's copy of a finger.
    void mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.which = which;
        }
        send(e);
    }
    void finger(Uint32 type, SDL_FingerID id, float x, float y, bool pointerFree = true) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        send(e, pointerFree);
    }
    void key(Uint32 type, SDL_Scancode code, bool keysFree = true) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        send(e, true, keysFree);
    }
    Input& input() { return Input::of(scene()); }

    DesktopInput desk;
};

TEST_F(DesktopEvents, TheLeftButtonIsOneTouchInPixelsFromTheBottom) {
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    frames(1);
    ASSERT_EQ(input().touchCount(), 1);
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Began);
    // x is 10 * 2 = 20; y is 720 - 20 * 2 = 680.
    EXPECT_EQ(input().touch(0).position, (Vec2{20, 680}));

    mouse(SDL_MOUSEMOTION, 15, 20);
    frames(1);
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input().touch(0).deltaPosition, (Vec2{10, 0}));

    mouse(SDL_MOUSEBUTTONUP, 15, 20);
    frames(1);
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Ended);
    mouse(SDL_MOUSEMOTION, 30, 30);
    frames(1);
    EXPECT_EQ(input().touchCount(), 0) << "moving without the button is no touch";
}

TEST_F(DesktopEvents, ScreenFingersGetSmallIdsAndMouseCopiesOfThemAreIgnored) {
    finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f);
    // The same spot as the first finger, 160 / 640 = 0.25, marked as SDL's mouse copy of a touch;
    // counting it would make three touches.
    mouse(SDL_MOUSEBUTTONDOWN, 160, 90, SDL_TOUCH_MOUSEID);
    finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f);
    frames(1);
    ASSERT_EQ(input().touchCount(), 2);
    EXPECT_EQ(input().touch(0).fingerId, 1);
    EXPECT_EQ(input().touch(0).position, (Vec2{320, 540}));
    EXPECT_EQ(input().touch(1).fingerId, 2);

    finger(SDL_FINGERUP, 9001, 0.25f, 0.25f);
    frames(1);
    finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f);
    frames(1);
    ASSERT_EQ(input().touchCount(), 2);
    // Finger 77 keeps number 2 while finger 5 takes over 1, so the list is not sorted by number.
    EXPECT_EQ(input().touch(1).fingerId, 1) << "a lifted finger's number is free again";

    finger(SDL_FINGERDOWN, 6, 0.9f, 0.9f, false);
    frames(1);
    EXPECT_EQ(input().touchCount(), 2) << "a touch that lands on an overlay is not the game's";
}

TEST_F(DesktopEvents, KeysHoldTheAxesAndEscapeIsTheBackKey) {
    struct Step {
        Uint32 type;
        SDL_Scancode code;
        float horizontal, vertical;
    };
    // Opposite keys held together cancel: A with Right gives 0, and letting go of A leaves Right's
    // 1. A row's values depend on the keys still held from the rows above, so the order matters.
    const Step steps[] = {
        {SDL_KEYDOWN, SDL_SCANCODE_A, -1, 0},   {SDL_KEYDOWN, SDL_SCANCODE_RIGHT, 0, 0},
        {SDL_KEYUP, SDL_SCANCODE_A, 1, 0},      {SDL_KEYDOWN, SDL_SCANCODE_W, 1, 1},
        {SDL_KEYDOWN, SDL_SCANCODE_DOWN, 1, 0}, {SDL_KEYUP, SDL_SCANCODE_W, 1, -1},
        {SDL_KEYUP, SDL_SCANCODE_RIGHT, 0, -1}, {SDL_KEYUP, SDL_SCANCODE_DOWN, 0, 0},
    };
    for (const Step& s : steps) {
        key(s.type, s.code);
        frames(1);
        EXPECT_EQ(input().axis("Horizontal"), s.horizontal) << int(s.code);
        EXPECT_EQ(input().axis("Vertical"), s.vertical) << int(s.code);
    }
    key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    frames(1);
    EXPECT_TRUE(input().cancelDown());
    frames(1);
    EXPECT_FALSE(input().cancelDown()) << "one press, one frame";
}

TEST_F(DesktopEvents, AnOverlayTakesKeyPressesButNeverHoldsAKeyDown) {
    key(SDL_KEYDOWN, SDL_SCANCODE_D);
    key(SDL_KEYDOWN, SDL_SCANCODE_A, false);
    frames(1);
    EXPECT_EQ(input().axis("Horizontal"), 1) << "A went to the console";
    // If the overlay swallowed the release too, D would stay held and the axis stuck at 1.
    key(SDL_KEYUP, SDL_SCANCODE_D, false);
    frames(1);
    EXPECT_EQ(input().axis("Horizontal"), 0) << "the release still counts";
}

TEST_F(DesktopEvents, LosingFocusLetsGoOfEverything) {
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    key(SDL_KEYDOWN, SDL_SCANCODE_UP);
    frames(1);
    // No button-up or key-up is sent, so the changes below come from releaseAll alone. The touch
    // stays listed for this frame, as Canceled.
    desk.releaseAll(scene());
    frames(1);
    ASSERT_EQ(input().touchCount(), 1);
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(input().touch(0).position, (Vec2{20, 700})) << "cancelled where it was";
    EXPECT_EQ(input().axis("Vertical"), 0);
}

} // namespace
} // namespace destruct::test
