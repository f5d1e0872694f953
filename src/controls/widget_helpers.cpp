// Placing widget rectangles by screen points.
#include "controls/widget_helpers.h"

#include "platform/ui/canvas.h"

namespace destruct {

// Maps between a rectangle's pivot and screen points. Placing adds only the canvas-space gap
// between target and present pivot, so the anchors need no separate handling.
void placePivotAt(RectTransform& rect, Vec2 screen) {
    Canvas* canvas = rect.canvas();
    if (!canvas) return;
    Rect r = rect.canvasRect();
    Vec2 pivotNow = r.min + scale(r.size, rect.pivot);
    rect.anchoredPosition += canvas->screenToCanvas(screen) - pivotNow;
}

Vec2 pivotOnScreen(const RectTransform& rect) {
    Rect r = rect.screenRect();
    return r.min + scale(r.size, rect.pivot);
}

} // namespace destruct
