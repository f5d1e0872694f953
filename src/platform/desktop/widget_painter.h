// WidgetPainter: draws the scene's canvases with ImGui and takes the input that belongs to widgets
// themselves (taps on an open drop-down list, typing into a focused input field).
#pragma once

#include "platform/desktop/internal/widget_looks.h"
#include "platform/scene/object.h"

#include <vector>

union SDL_Event;

namespace destruct {

class Scene;
class Entity;
class Canvas;
class Dropdown;
class InputField;

class SpriteCache;

class WidgetPainter {
  public:
    explicit WidgetPainter(WidgetFonts fonts) : fonts_(fonts) {}

    /// Draws every active top-level canvas (by sorting order, each tree parents first) into `dl` for a
    /// screen `height` pixels tall; `seconds` blinks the caret. Open drop-down lists go on top.
    void draw(Scene& scene, ImDrawList& dl, int height, double seconds);
    /// Images with a sprite that has a file draw it, tinted by their colour; null (the default) or a sprite
    /// without a file draws the flat rectangle. The cache must outlive the painter's drawing.
    void setSprites(SpriteCache* sprites) { sprites_ = sprites; }

    /// What an event left for the game after the widgets took their share.
    struct Left {
        bool pointer = true;
        bool keys = true;
    };
    /// `pixelsPerPoint` converts mouse coordinates (window points) to pixels.
    Left handle(const SDL_Event& e, Scene& scene, float pixelsPerPoint, int width, int height);

  private:
    struct OpenList {
        Ref<Dropdown> dropdown;
        PixelRect widget, list;
    };
    SpriteCache* sprites_ = nullptr;
    void drawTree(Entity& e, ImDrawList& dl, int height, double seconds);
    void drawWidget(Entity& e, ImDrawList& dl, const PixelRect& r, double seconds);
    bool pressAt(ImVec2 p, Scene& scene);
    Left typeInto(InputField& field, const SDL_Event& e);

    WidgetFonts fonts_;
    std::vector<OpenList> openLists_;
    ImVec2 mouse_{-1, -1};
};

} // namespace destruct
