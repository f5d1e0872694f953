// The frame's drag movement of touches that are not pressed on a widget: looking around the scene itself.
#pragma once

#include "platform/core/vec2.h"

namespace destruct {

class Scene;

/// Sum of this frame's movement (pixels) of the touches that did not begin on a widget and that no reader
/// claimed (the editor claims a drag that lays blocks).
Vec2 freeDragDelta(Scene& scene);

} // namespace destruct
