// How each kind of widget looks, drawn with ImGui into a draw list in window pixels (origin top left).
#pragma once

#include "platform/core/math.h"
#include "platform/ui/text.h"

#include <imgui/imgui.h> // by its folder: also reachable from tests, which lack the imgui include path
#include <string>
#include <vector>

namespace destruct {

class Toggle;
class Slider;
class Dropdown;
class InputField;
class OptionSelector;

struct WidgetFonts {
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;
    ImFont* display = nullptr; ///< bold at a large size, Latin only: titles stay sharp at any window size
};

/// A widget's rectangle in draw-list pixels.
struct PixelRect {
    ImVec2 min, max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool contains(ImVec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

ImU32 toImColor(Color c, float alphaScale = 1);

/// Text wrapped to the rectangle's width and placed by the alignment; `sizePx` is the font height.
void drawText(ImDrawList& dl, ImFont* font, float sizePx, const PixelRect& r, const std::string& text,
              TextAlignment alignment, ImU32 color);

void drawImage(ImDrawList& dl, const PixelRect& r, Color color);
void drawToggle(ImDrawList& dl, const PixelRect& r, const Toggle& t);
void drawSlider(ImDrawList& dl, const PixelRect& r, const Slider& s);
void drawDropdown(ImDrawList& dl, const WidgetFonts& f, const PixelRect& r, const Dropdown& d,
                  bool ownBackground);
/// The open option list: rows of the widget's height below it (above when there is no room). Returns the
/// rows' rectangle.
PixelRect dropdownListRect(const PixelRect& widget, int optionCount, float screenHeight);
void drawDropdownList(ImDrawList& dl, const WidgetFonts& f, const PixelRect& list, const Dropdown& d,
                      ImVec2 mouse);
void drawInputField(ImDrawList& dl, const WidgetFonts& f, const PixelRect& r, const InputField& field,
                    bool ownBackground, double seconds);
void drawOptionSelector(ImDrawList& dl, const WidgetFonts& f, const PixelRect& r, const OptionSelector& o);
/// Greys out a widget the player cannot operate.
void drawDisabledVeil(ImDrawList& dl, const PixelRect& r);

} // namespace destruct
