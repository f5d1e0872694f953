// Small builders for the menu and HUD screens: rectangles, panels, labels, buttons, switches, sliders.
#pragma once

#include "platform/core/math.h"
#include "platform/core/vec2.h"
#include "platform/ui/text.h"
#include "ui/palette.h"

#include <string>
#include <vector>

namespace destruct {

class Button;
class Dropdown;
class Entity;
class Image;
class OptionSelector;
class Scene;
class Slider;
class Toggle;

namespace ui {

/// Height of one row of controls on a page, canvas units.
inline constexpr float kRow = 58;

/// A rectangle with a point anchor: `position` is its centre's offset from the anchor.
Entity* widget(Scene& scene, const std::string& name, Entity* parent, Vec2 anchor, Vec2 position, Vec2 size);
/// A rectangle spanning its parent between two anchors.
Entity* area(Scene& scene, const std::string& name, Entity* parent, Vec2 anchorMin, Vec2 anchorMax);
Image* image(Entity* e, Color color, bool takesTouches = true);
/// A white text on `e` itself, not taking touches.
Text* text(Entity* e, const std::string& text, int fontSize,
           TextAlignment alignment = TextAlignment::MiddleCenter);
/// A text filling `parent`, white and not taking touches.
Text* label(Scene& scene, Entity* parent, const std::string& text, int fontSize,
            TextAlignment alignment = TextAlignment::MiddleCenter);
/// As `label`, in bold: titles, headings, names.
Text* boldLabel(Scene& scene, Entity* parent, const std::string& text, int fontSize,
                TextAlignment alignment = TextAlignment::MiddleCenter);
/// A coloured rectangle with a bold caption of `fontSize` that takes clicks.
Button* button(Scene& scene, const std::string& name, Entity* parent, Vec2 anchor, Vec2 position, Vec2 size,
               const std::string& text, Color color = kButton, int fontSize = 30);

/// Where a switch's caption sits in the room after the box drawn at its left end: centred, or from its left.
enum class SwitchCaption { Centred, BesideBox };
/// A panel that flips on a tap, with its caption.
Toggle* switchBox(Scene& scene, const std::string& name, Entity* parent, Vec2 anchor, Vec2 position,
                  Vec2 size, const std::string& caption, int fontSize,
                  SwitchCaption at = SwitchCaption::Centred, Color color = kPanel);

/// A column of rows laid top down from `top` (offset of its top edge from the parent's top, negative),
/// `width` wide, centred `x` from the parent's centre line; or, when `span` is set, stretched between those
/// two shares of the parent's width, so it grows with the window.
struct Column {
    Scene& scene;
    Entity* parent;
    float x;
    float top;
    float width;
    Vec2 span{};    ///< left and right edge as shares of the parent's width; unused while empty
    float used = 0; ///< height taken by the rows so far

    /// The next row's rectangle, `height` tall including a small gap below it.
    Entity* row(const std::string& name, float height = kRow);
    /// A heading in bold.
    void heading(const std::string& text);
    /// A switch with its caption beside the box.
    Toggle* toggle(const std::string& name, const std::string& caption);
    /// Caption, slider and its live value; `decimals` of the value shown.
    Slider* slider(const std::string& name, const std::string& caption, float min, float max, bool whole,
                   int decimals);
    Dropdown* dropdown(const std::string& name, const std::string& caption, std::vector<std::string> options);
    OptionSelector* selector(const std::string& name, const std::string& caption,
                             std::vector<std::string> options);
    /// Two buttons side by side under a caption.
    std::pair<Button*, Button*> buttons(const std::string& name, const std::string& caption,
                                        const std::string& left, const std::string& right);
};

/// The first entity named `name` at or below `root`, depth first, hidden ones included; null when none.
Entity* findNamed(Entity* root, const std::string& name);

} // namespace ui
} // namespace destruct
