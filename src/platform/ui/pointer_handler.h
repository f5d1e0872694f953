// PointerHandler: the interface a component implements to hear touches on its widget.
#pragma once

#include "platform/core/vec2.h"

namespace destruct {

/// One touch as the widgets see it; positions in screen pixels (origin bottom left, y up).
struct PointerEvent {
    int pointerId = 0;  ///< the touch's finger id
    Vec2 position;      ///< where the touch is now
    Vec2 delta;         ///< movement since the last event of this touch
    Vec2 pressPosition; ///< where the touch began
};

/// Mixed into a Component: `class Stick : public Component, public PointerHandler`. The event system
/// calls the first handler on the touched widget or its nearest parent that has one; the down, drag and
/// up of one touch all go to the handler that heard its down. Events are valid during the call only.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEvent&) {}
    /// The touch moved past the drag threshold; onDrag follows in the same frame.
    virtual void onBeginDrag(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
};

} // namespace destruct
