// WidgetInput: the share of mouse, touch and key input that belongs to the widgets themselves (taps on an
// open drop-down list, typing into a focused input field).
#pragma once

#include "platform/core/vec2.h"
#include "platform/render/widget_packet.h"

#include <vector>

union SDL_Event;

namespace destruct {

class Scene;
class InputField;

class WidgetInput {
  public:
    /// What an event left for the game after the widgets took their share.
    struct Left {
        bool pointer = true;
        bool keys = true;
    };
    /// `drawn` are the widget items of the frame on screen: the open lists a tap lands on are theirs.
    /// `pixelsPerPoint` converts mouse coordinates (window points) to pixels.
    Left handle(const SDL_Event& e, Scene& scene, const std::vector<WidgetItem>& drawn, float pixelsPerPoint,
                int width, int height);
    /// The mouse in window pixels (origin top left), where the painter highlights a list row.
    Vec2 mouse() const { return mouse_; }

  private:
    bool pressAt(Vec2 p, Scene& scene, const std::vector<WidgetItem>& drawn, int height);
    Left typeInto(InputField& field, const SDL_Event& e);

    Vec2 mouse_{-1, -1};
};

} // namespace destruct
