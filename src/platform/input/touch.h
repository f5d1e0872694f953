// Touch: one finger (or the mouse) on the screen during one frame.
#pragma once

#include "platform/core/vec2.h"

namespace destruct {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;      ///< screen pixels, origin bottom left, y up
    Vec2 deltaPosition; ///< movement during this frame
    TouchPhase phase = TouchPhase::Began;
};

/// What the platform reports for a finger: the renderer turns SDL events into these, headless the console.
enum class TouchAction { Down, Move, Up, Cancel };

const char* touchPhaseName(TouchPhase phase);

} // namespace destruct
