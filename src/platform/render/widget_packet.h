// WidgetItem: one widget part the desktop draws over the view, as plain data gathered from the canvases.
#pragma once

#include "platform/core/math.h"
#include "platform/core/vec2.h"

#include <string>
#include <vector>

namespace destruct {

/// A rectangle in window pixels with the origin at the top left (as the painter draws), `min` the top left.
struct WidgetRect {
    Vec2 min, max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    /// Edges count as inside.
    bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
    bool operator==(const WidgetRect&) const = default;
};

/// Where text sits in its box: column 0 left, 1 centre, 2 right; row 0 top, 1 middle, 2 bottom.
struct TextPlacement {
    int column = 0, row = 0;
    bool operator==(const TextPlacement&) const = default;
};

enum class WidgetItemKind {
    Image,          ///< `sprite` (empty: a flat rectangle) tinted by `color`
    Text,           ///< `text` in `color`, `fontPx`, `bold`, `placement`; wraps to the rect's width
    Toggle,         ///< `on`
    Slider,         ///< `value`: the fraction of its range, 0..1
    Dropdown,       ///< `text` the caption, `ownBackground`; open: `options`, `selected`, `list`
    InputField,     ///< `text` as shown (a password's characters already masked), `focused`, `ownBackground`
    OptionSelector, ///< `text` the shown option
    DisabledVeil,   ///< greys out a widget the player cannot operate
};

/// One component of a widget, in the order the canvases draw: canvases by sorting order, each tree parents
/// first, an entity's components in their order. Text is laid out at draw time, where the fonts are.
struct WidgetItem {
    WidgetItemKind kind = WidgetItemKind::Image;
    int entity = 0; ///< the widget entity's id, for input that acts on what was drawn
    WidgetRect rect;
    Color color{1, 1, 1, 1};
    std::string text;
    float fontPx = 0; ///< font height in window pixels (the canvas scale applied)
    bool bold = false;
    TextPlacement placement;
    std::string sprite;
    float value = 0;
    bool on = false;
    bool focused = false;
    /// Drop-downs and fields draw their own box unless an image before them on the widget is their
    /// background.
    bool ownBackground = true;
    std::vector<std::string> options;
    int selected = 0;
    bool expanded = false;
    /// An open drop-down's rows, each as tall as the widget: below it, or above when there is no room.
    WidgetRect list;
};

} // namespace destruct
