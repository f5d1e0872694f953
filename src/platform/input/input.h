// Input: the frame's touches, the two movement axes and the back key, fed by the renderer or the console.
#pragma once

#include "platform/input/touch.h"
#include "platform/scene/scene.h"

#include <string>
#include <vector>

namespace destruct {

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
    /// Key chords that went down this frame, lower case with modifiers first: "r", "ctrl+z", "ctrl+shift+z".
    const std::vector<std::string>& keysDown() const { return keys_; }
    /// Mouse clicks this frame (pressed and released without dragging): button 1 left, 3 right, at
    /// screen pixels (origin bottom left).
    struct Click {
        int button;
        Vec2 position;
    };
    const std::vector<Click>& clicks() const { return clicks_; }

    // Feeding, taken at the next frame's input phase.
    /// Positions in screen pixels (origin bottom left, y up).
    void pushTouch(TouchAction action, Vec2 position, int fingerId = 0);
    /// Holds an axis value (clamped to [-1, 1]) until it is set again; false for an unknown name.
    bool setAxis(const std::string& name, float value);
    void pressCancel() { pendingCancel_ = true; }
    /// The back key was handled this frame: readers later in the frame no longer see it.
    void consumeCancel() { cancelDown_ = false; }
    void pushKey(std::string chord) { pendingKeys_.push_back(std::move(chord)); }
    void pushClick(int button, Vec2 position) { pendingClicks_.push_back({button, position}); }

  private:
    struct Report {
        TouchAction action;
        Vec2 position;
        int fingerId;
    };
    Touch* find(int fingerId);
    /// Applies one report; false when it must wait for the next frame.
    bool apply(const Report& r, std::vector<int>& settled);

    std::vector<Touch> touches_;
    std::vector<Report> pending_;
    float horizontal_ = 0, vertical_ = 0;
    bool cancelDown_ = false, pendingCancel_ = false;
    std::vector<std::string> keys_, pendingKeys_;
    std::vector<Click> clicks_, pendingClicks_;
};

} // namespace destruct
