// EventSystem: routes the frame's touches to widgets: pointer events, and taps to Selectables.
#pragma once

#include "platform/core/vec2.h"
#include "platform/scene/object.h"
#include "platform/scene/scene.h"

#include <map>

namespace destruct {

class Component;
class PointerHandler;
class Selectable;
struct Touch;

/// One per scene, made by the first Canvas. Each frame, after Input: a touch that begins over a widget is
/// pressed on it (the nearest PointerHandler up from the topmost widget hears down, drag and up); a touch
/// that ends over the same Selectable it began on taps it (Selectable::pressAt).
class EventSystem : public SceneSystem {
  public:
    explicit EventSystem(Scene& scene);
    int order() const override { return -90; }
    void beginFrame(Scene& scene) override;

    /// Screen pixels a touch must move before it drags.
    float dragThreshold = 10;

    /// Is a widget that takes touches under this screen point?
    bool isOverWidget(Vec2 screen) const;
    /// Is this touch pressed on a widget (it began over one and has not ended)?
    bool isPointerOverWidget(int fingerId) const { return presses_.count(fingerId) != 0; }

  private:
    struct Press {
        Ref<Component> handler; ///< the component that is the PointerHandler, or null
        Ref<Selectable> selectable;
        Vec2 pressPosition;
        Vec2 lastPosition;
        bool dragging = false;
    };
    void begin(const Touch& t);
    void move(const Touch& t, Press& p);
    void end(const Touch& t, Press& p, bool canceled);
    PointerHandler* handlerOf(const Press& p) const;

    Scene& scene_;
    std::map<int, Press> presses_;
};

} // namespace destruct
