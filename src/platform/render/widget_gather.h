// Gathering the canvases' widgets into the frame's widget items, and a widget's rectangle in window pixels.
#pragma once

#include "platform/render/widget_packet.h"

#include <vector>

namespace destruct {

class Scene;
class RectTransform;

/// The widget's rectangle in window pixels (origin top left) for a window `height` pixels tall.
WidgetRect windowRect(const RectTransform& rt, int height);

/// Replaces `out` with the items of every enabled top-level canvas (by sorting order, each tree parents
/// first) for a window `height` pixels tall; inactive entities and disabled components give none.
void gatherWidgets(Scene& scene, int height, std::vector<WidgetItem>& out);

} // namespace destruct
