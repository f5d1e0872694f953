// Four-way snapping of a stick value, for the controls that show direction buttons instead of a knob.
#pragma once

#include "platform/core/vec2.h"

#include <cmath>

namespace destruct {

/// The unit direction of `value` snapped to right, left, up or down. Only a direction strictly more than
/// 45 degrees off vertical counts as horizontal, so exact diagonals and the centre fall to up or down.
inline Vec2 snapToDirectionButtons(Vec2 value) {
    // |x| > |y| is "the normalised x exceeds 0.70710677" without the rounding of a normalisation, which
    // could push an exact diagonal onto the horizontal side.
    if (std::fabs(value.x) > std::fabs(value.y)) return {value.x > 0 ? 1.0f : -1.0f, 0};
    return {0, value.y > 0 ? 1.0f : -1.0f};
}

} // namespace destruct
