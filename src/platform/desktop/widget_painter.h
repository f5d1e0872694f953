// WidgetPainter: draws the frame packet's widget items with ImGui, over the view.
#pragma once

#include "platform/desktop/internal/widget_looks.h"
#include "platform/render/widget_packet.h"

#include <vector>

namespace destruct {

class SpriteCache;

class WidgetPainter {
  public:
    explicit WidgetPainter(WidgetFonts fonts) : fonts_(fonts) {}

    /// Draws `items` in their order into `dl`, then the open drop-down lists on top; `seconds` blinks the
    /// caret and a list row under `mouse` (window pixels) is highlighted.
    void draw(const std::vector<WidgetItem>& items, ImDrawList& dl, double seconds, Vec2 mouse);
    /// Images with a sprite that has a file draw it, tinted by their colour; null (the default) or a sprite
    /// without a file draws the flat rectangle. The cache must outlive the painter's drawing.
    void setSprites(SpriteCache* sprites) { sprites_ = sprites; }

  private:
    void drawItem(const WidgetItem& item, ImDrawList& dl, double seconds);
    void drawImageItem(const WidgetItem& item, ImDrawList& dl);
    void drawTextItem(const WidgetItem& item, ImDrawList& dl);

    WidgetFonts fonts_;
    SpriteCache* sprites_ = nullptr;
};

} // namespace destruct
