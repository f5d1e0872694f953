// DesktopInput: turns SDL mouse, touch, wheel and key events into the scene's touches, keys, axes and back
// key.
#pragma once

#include "platform/core/vec2.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

union SDL_Event;
struct SDL_KeyboardEvent;
struct SDL_TouchFingerEvent;

namespace destruct {

class Input;
class Scene;

/// The left mouse button is finger 0, the right one finger -1; screen touches get fingers 1, 2, ... while
/// they last. Keys go to the scene by their lower-case names as well as to the axes.
class DesktopInput {
  public:
    /// Window size in points (mouse coordinates) and pixels (the screen the widgets use).
    void setWindowSize(int pointWidth, int pointHeight, int pixelWidth, int pixelHeight);
    /// Feeds one event to the scene's input. `pointerFree`/`keysFree` are false while an overlay
    /// (the console) owns the mouse or the keyboard.
    void handle(const SDL_Event& e, Scene& scene, bool pointerFree, bool keysFree);
    /// Holds the axes on the scene from the keys now down (run once a frame: scenes may change).
    void applyAxes(Scene& scene) const;
    /// Lets go of everything (the window lost focus): touches cancel, keys release.
    void releaseAll(Scene& scene);

  private:
    Vec2 fromPoints(float x, float y) const;
    void handleMouse(const SDL_Event& e, Input& in, bool pointerFree);
    void handleFinger(uint32_t type, const SDL_TouchFingerEvent& f, Input& in, bool pointerFree);
    /// The move keys set the axes, Escape cancels, and every key goes out by name and as a chord.
    void handleKey(bool down, const SDL_KeyboardEvent& k, Scene& scene, bool keysFree);
    int fingerFor(int64_t sdlFinger);
    bool* buttonDown(uint8_t button);
    static int fingerOf(uint8_t button);
    void pushNamedKey(Input& in, int32_t keycode, bool down);

    int pointW_ = 1, pointH_ = 1, pixelW_ = 1, pixelH_ = 1;
    bool leftDown_ = false, rightDown_ = false;
    std::set<std::string> held_;
    Vec2 mouseAt_;
    Vec2 pressAt_; ///< where the last button went down, to tell a click from a drag
    bool left_ = false, right_ = false, up_ = false, down_ = false;
    struct Finger {
        int id;
        Vec2 at;
    };
    std::map<int64_t, Finger> fingers_;
};

} // namespace destruct
