// How each kind of widget looks, drawn with ImGui into a draw list in window pixels (origin top left).
#pragma once

#include "platform/core/math.h"
#include "platform/render/widget_packet.h"

#include <imgui/imgui.h> // by its folder: also reachable from tests, which lack the imgui include path
#include <string>
#include <vector>

namespace destruct {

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

/// Text wrapped to the rectangle's width and placed in it; `sizePx` is the font height.
void drawText(ImDrawList& dl, ImFont* font, float sizePx, const PixelRect& r, const std::string& text,
              TextPlacement placement, ImU32 color);

void drawImage(ImDrawList& dl, const PixelRect& r, Color color);
void drawToggle(ImDrawList& dl, const PixelRect& r, bool on);
/// `fraction` of the slider's range, 0..1.
void drawSlider(ImDrawList& dl, const PixelRect& r, float fraction);
void drawDropdown(ImDrawList& dl, const WidgetFonts& f, const PixelRect& r, const std::string& caption,
                  bool ownBackground);
/// The open option list: one row an option, `selected` marked, the row under `mouse` highlighted.
void drawDropdownList(ImDrawList& dl, const WidgetFonts& f, const PixelRect& list,
                      const std::vector<std::string>& options, int selected, ImVec2 mouse);
/// `shown` is the text as the player sees it; `focused` fields blink a caret by `seconds`.
void drawInputField(ImDrawList& dl, const WidgetFonts& f, const PixelRect& r, const std::string& shown,
                    bool focused, bool ownBackground, double seconds);
void drawOptionSelector(ImDrawList& dl, const WidgetFonts& f, const PixelRect& r, const std::string& current);
/// Greys out a widget the player cannot operate.
void drawDisabledVeil(ImDrawList& dl, const PixelRect& r);

} // namespace destruct
