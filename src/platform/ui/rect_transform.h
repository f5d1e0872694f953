// RectTransform: a widget's rectangle, anchored in its parent's rectangle (the canvas at the top).
#pragma once

#include "platform/core/vec2.h"
#include "platform/scene/component.h"

namespace destruct {

class Canvas;

/// An axis-aligned rectangle: `min` is the bottom-left corner.
struct Rect {
    Vec2 min;
    Vec2 size;
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    /// Edges count as inside.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

/// The parent rectangle is that of the nearest ancestor with a RectTransform, or the canvas itself. Anchors
/// are fractions of the parent rectangle; when both anchors of an axis coincide the size on that axis is
/// `sizeDelta`, otherwise `sizeDelta` is added to the anchored span. `anchoredPosition` places the pivot
/// relative to the anchors' reference point. Entity scale and rotation do not affect widgets.
class RectTransform : public Component {
    DESTRUCT_COMPONENT(RectTransform)
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    /// 2D values are written as [x, y, 0] in templates.
    void visitFields(FieldVisitor& v) override;

    /// Fills the parent: both anchors at the corners, no offsets.
    void stretchToParent();

    /// The rectangle in canvas units (canvas origin at the bottom left).
    Rect canvasRect() const;
    /// The rectangle in screen pixels; canvasRect when there is no canvas above.
    Rect screenRect() const;
    /// The rectangle relative to the pivot, in canvas units.
    Rect rect() const;
    Vec2 size() const { return canvasRect().size; }
    /// A screen point in this rectangle's local units relative to the pivot; false without a canvas.
    bool screenToLocal(Vec2 screen, Vec2& local) const;
    bool containsScreenPoint(Vec2 screen) const { return screenRect().contains(screen); }

    /// The outermost canvas above (or on) this widget, whose scale applies; null without one.
    Canvas* canvas() const;
};

} // namespace destruct
