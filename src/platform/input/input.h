// Input: the frame's touches, the two movement axes and the back key, fed by the renderer or the console.
#pragma once

#include "platform/input/touch.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui_event.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace destruct {

/// The mouse's buttons are touches with these finger ids; screen touches count from 1.
inline constexpr int kMouseLeftFinger = 0, kMouseRightFinger = -1;

/// One per scene (`Input::of(scene)`). Reports queued between frames are taken in the frame's input phase,
/// so components see a touch's Began in one frame and its Ended in a later one, even for a quick tap.
class Input : public SceneSystem {
  public:
    explicit Input(Scene&) {}
    static Input& of(Scene& scene) { return scene.system<Input>(); }

    /// Runs before the widgets' event system.
    int order() const override { return -100; }
    void beginFrame(Scene&) override;

    // Reading, valid for the current frame.
    int touchCount() const { return int(touches_.size()); }
    /// Touches in the order they began; references valid until the next frame.
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch& touch(int i) const { return touches_.at(size_t(i)); }
    /// "Horizontal" or "Vertical", in [-1, 1]; other names read 0 (and are logged once).
    float axis(const std::string& name) const;
    /// The back key ("Cancel") went down this frame.
    bool cancelDown() const { return cancelDown_; }
    /// A named key ("space", "tab", "m", "1", ...: lower-case key names) went down this frame.
    bool keyPressed(const std::string& name) const { return pressed_.count(name) != 0; }
    /// A named key is held down.
    bool keyHeld(const std::string& name) const { return held_.count(name) != 0; }
    /// Every named key held down, in name order.
    const std::set<std::string>& keysHeld() const { return held_; }
    /// The machine has a touch screen (the desktop reports its touch devices), or a finger was seen on this
    /// scene's screen (a screen touch, or the console's `touch`).
    bool touchScreen() const { return touchSeen_ || touchDevices_ > 0; }
    /// The desktop's count of touch devices; 0 headless.
    static void setTouchDevices(int count) { touchDevices_ = count; }
    /// A finger (not the mouse) touched this scene's screen; the first time, `onTouchScreen` hears it at
    /// once, before the touch reaches the widgets.
    void noteTouchScreen() {
        if (touchSeen_) return;
        touchSeen_ = true;
        onTouchScreen.invoke();
    }
    UiEvent<> onTouchScreen;
    /// Wheel steps this frame; positive away from the player.
    float wheel() const { return wheel_; }
    /// Key chords that went down this frame, lower case with modifiers first: "r", "ctrl+z", "ctrl+shift+z".
    const std::vector<std::string>& keysDown() const { return chords_; }
    /// Mouse clicks this frame (pressed and released without dragging): button 1 left, 3 right, at
    /// screen pixels (origin bottom left).
    struct Click {
        int button;
        Vec2 position;
    };
    const std::vector<Click>& clicks() const { return clicks_; }
    /// Where the mouse pointer was last seen over the window (screen pixels, origin bottom left); empty
    /// before the mouse moves and on a touch screen, where only fingers point.
    std::optional<Vec2> pointer() const {
        if (touchScreen()) return std::nullopt;
        return pointer_;
    }

    // Feeding, taken at the next frame's input phase.
    /// Positions in screen pixels (origin bottom left, y up).
    void pushTouch(TouchAction action, Vec2 position, int fingerId = 0);
    /// Holds an axis value (clamped to [-1, 1]) until it is set again; false for an unknown name.
    bool setAxis(const std::string& name, float value);
    void pressCancel() { pendingCancel_ = true; }
    /// A named key goes down or up (lower-case names). Each change lands in its own frame, so a press and
    /// release queued together still show a pressed frame.
    void pushKey(const std::string& name, bool down);
    /// Adds wheel steps to the next frame.
    void pushWheel(float steps) { pendingWheel_ += steps; }
    /// The back key was handled this frame: readers later in the frame no longer see it.
    void consumeCancel() { cancelDown_ = false; }
    /// A key chord as `keysDown()` reports it, for the next frame.
    void pushChord(std::string chord) { pendingChords_.push_back(std::move(chord)); }
    void pushClick(int button, Vec2 position) { pendingClicks_.push_back({button, position}); }
    /// A reader takes a finger for itself until it ends: free drags (looking around) no longer see it.
    void claim(int fingerId) { claimed_.insert(fingerId); }
    bool claimed(int fingerId) const { return claimed_.count(fingerId) != 0; }
    /// The mouse pointer moved to `position` (it is read at once: hovering has no frame phases).
    void setPointer(Vec2 position) { pointer_ = position; }

  private:
    struct Report {
        TouchAction action;
        Vec2 position;
        int fingerId;
    };
    Touch* find(int fingerId);
    /// Applies one report; false when it must wait for the next frame.
    bool apply(const Report& r, std::vector<int>& settled);

    void applyKeys();

    std::vector<Touch> touches_;
    std::vector<Report> pending_;
    float horizontal_ = 0, vertical_ = 0;
    bool cancelDown_ = false, pendingCancel_ = false;
    std::set<std::string> pressed_, held_;
    std::vector<std::pair<std::string, bool>> pendingKeys_;
    float wheel_ = 0, pendingWheel_ = 0;
    std::vector<std::string> chords_, pendingChords_;
    std::vector<Click> clicks_, pendingClicks_;
    std::optional<Vec2> pointer_;
    std::set<int> claimed_;
    bool touchSeen_ = false;
    static inline int touchDevices_ = 0;
};

} // namespace destruct
