// Widget looks: text layout, toggles, sliders, drop-downs, input fields and option selectors.
#include "platform/desktop/internal/widget_looks.h"

#include "platform/desktop/text_audit.h"

#include <algorithm>
#include <cmath>

namespace destruct {

namespace {

// Draws the widgets from ImGui primitives, with nearly all sizes derived from the rectangle's
// height so that looks scale with the window. Text takes one path: drawText has layoutText wrap
// and shrink it to its rectangle, places the lines, and adds an entry to the active TextAudit, if
// any. The input field bypasses that path and scrolls one unwrapped line instead. The functions
// keep no state between calls, so the order of calls decides what covers what.
const ImU32 kBox = IM_COL32(245, 245, 245, 255);
const ImU32 kEdge = IM_COL32(90, 90, 90, 255);
const ImU32 kInk = IM_COL32(50, 50, 50, 255);
const ImU32 kAccent = IM_COL32(70, 140, 230, 255);
const ImU32 kHover = IM_COL32(200, 225, 255, 255);
constexpr TextPlacement kMiddleLeft{0, 1}, kMiddleCentre{1, 1};

/// Splits text into lines that fit `width` pixels (words wrap, '\n' breaks).
std::vector<std::string> wrapLines(ImFont* font, float sizePx, const std::string& text, float width) {
    std::vector<std::string> lines;
    float scale = sizePx / font->FontSize;
    size_t start = 0;
    // The comparison includes the end of the text so that a trailing newline still yields its
    // empty last line: "a\n" gives "a" and "".
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        const char* b = para.c_str();
        const char* e = b + para.size();
        if (b == e) lines.emplace_back();
        while (b < e) {
            // A width of zero or less turns word wrapping off, and the paragraph stays one line.
            const char* cut = width > 0 ? font->CalcWordWrapPositionA(scale, b, e, width) : e;
            if (cut == b) cut = b + 1; // a single glyph wider than the box still shows
            std::string line(b, cut);
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            lines.push_back(line);
            b = cut;
            // Spaces at a wrap point are dropped on both sides, so they neither widen the line
            // above nor indent the one below.
            while (b < e && *b == ' ')
                ++b;
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

/// The characters of UTF-8 text; a broken sequence reads as U+FFFD.
std::vector<uint32_t> codepoints(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many bytes follow: 0xC3 >> 5 is 6, so one more. A
        // byte that cannot start a sequence gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // Catches a sequence cut off by the end of the text, before the loop below reads past it.
        // For a plain ASCII byte the added 1 keeps the last character from counting as cut off.
        if (extra < 0 || i + size_t(extra) >= text.size() + size_t(extra == 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload, 5, 4 or 3 bits for 1, 2 or 3 following bytes.
        // For C3 A9 that is 3, then (3 << 6) | 0x29 gives 0xE9.
        uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
        out.push_back(c);
        i += size_t(extra) + 1;
    }
    return out;
}

/// Lines of a text in its rectangle at the largest size up to `sizePx` that fits: a longer translation
/// wraps first, then shrinks (down to half its size) rather than running out of its widget.
struct TextLayout {
    std::vector<std::string> lines;
    // The size used, the width of the widest line, and the height of all lines including their
    // gaps.
    float sizePx = 0, width = 0, height = 0;
};

TextLayout measure(ImFont* font, float sizePx, const PixelRect& r, const std::string& text) {
    TextLayout l;
    l.sizePx = sizePx;
    l.lines = wrapLines(font, sizePx, text, r.width());
    for (auto& line : l.lines)
        l.width = std::max(l.width, font->CalcTextSizeA(sizePx, FLT_MAX, 0, line.c_str()).x);
    // A line takes 1.15 times the font size: three lines at 20 pixels are 69 high.
    l.height = sizePx * 1.15f * float(l.lines.size());
    return l;
}

TextLayout layoutText(ImFont* font, float sizePx, const PixelRect& r, const std::string& text) {
    TextLayout l = measure(font, sizePx, r, text);
    // The line gap may reach past a tight box; the glyphs themselves must not.
    auto fits = [&](const TextLayout& t) {
        // One line's gap is taken off the height, so a single 20 pixel line needs 20 and not 23.
        // The half pixel absorbs rounding in the measured sizes.
        return t.width <= r.width() + 0.5f && t.height - t.sizePx * 0.15f <= r.height() + 0.5f;
    };
    // Each try shrinks by 8% and wraps again, since smaller text may need fewer lines. From 40
    // pixels it goes 36.8, 33.9 and so on to 20.5, eight tries at most; the last one is used even
    // if it still does not fit.
    for (float s = sizePx * 0.92f; !fits(l) && s >= sizePx * 0.5f; s *= 0.92f)
        l = measure(font, s, r, text);
    return l;
}

AuditedText audited(ImFont* font, float askedPx, const PixelRect& r, const std::string& text,
                    const TextLayout& l) {
    AuditedText a;
    a.text = text;
    a.left = r.min.x;
    a.top = r.min.y;
    a.width = r.width();
    a.height = r.height();
    a.usedWidth = l.width;
    // Leaves out one line gap as the fit test in layoutText does, so the report can be compared
    // with the rectangle in the same way.
    a.usedHeight = l.height - l.sizePx * 0.15f;
    a.sizePx = l.sizePx;
    a.askedSizePx = askedPx;
    for (uint32_t c : codepoints(text))
        if (c >= 0x20 && (c > 0xFFFF || !font->FindGlyphNoFallback(ImWchar(c)))) a.missingGlyphs.push_back(c);
    return a;
}

ImFont* fontOr(ImFont* f) {
    return f ? f : ImGui::GetFont();
}

void box(ImDrawList& dl, const PixelRect& r, ImU32 fill) {
    // Corners round by 15% of the height up to 8 pixels: a 40 pixel box gets 6.
    float round = std::min(r.height() * 0.15f, 8.0f);
    dl.AddRectFilled(r.min, r.max, fill, round);
    dl.AddRect(r.min, r.max, kEdge, round, 0, std::max(1.0f, r.height() * 0.03f));
}

// Draws a filled triangle around centre; down takes precedence over left, and with neither set it
// points right.
void arrow(ImDrawList& dl, ImVec2 centre, float size, bool down, bool left = false) {
    float s = size * 0.5f;
    if (down)
        dl.AddTriangleFilled({centre.x - s, centre.y - s * 0.5f}, {centre.x + s, centre.y - s * 0.5f},
                             {centre.x, centre.y + s * 0.6f}, kInk);
    else if (left)
        dl.AddTriangleFilled({centre.x + s * 0.5f, centre.y - s}, {centre.x + s * 0.5f, centre.y + s},
                             {centre.x - s * 0.6f, centre.y}, kInk);
    else
        dl.AddTriangleFilled({centre.x - s * 0.5f, centre.y - s}, {centre.x - s * 0.5f, centre.y + s},
                             {centre.x + s * 0.6f, centre.y}, kInk);
}

PixelRect inset(const PixelRect& r, float left, float right) {
    return {{r.min.x + left, r.min.y}, {r.max.x - right, r.max.y}};
}

} // namespace

ImU32 toImColor(Color c, float alphaScale) {
    // Clamps before scaling so an out-of-range channel cannot spill into its neighbours in the
    // packed colour; adding 0.5 rounds, so 0.5 becomes 128.
    auto b = [](float v) { return int(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alphaScale));
}

void drawText(ImDrawList& dl, ImFont* font, float sizePx, const PixelRect& r, const std::string& text,
              TextPlacement placement, ImU32 color) {
    // Text skipped here gets no audit entry either.
    if (text.empty() || sizePx < 1) return;
    font = fontOr(font);
    TextLayout layout = layoutText(font, sizePx, r, text);
    float lineHeight = layout.sizePx * 1.15f;
    int column = placement.column, row = placement.row;
    // Row 0 is the top, 1 the middle and any other value the bottom; the whole block of lines is
    // placed, then columns are applied line by line.
    float y = row == 0   ? r.min.y
              : row == 1 ? (r.min.y + r.max.y - layout.height) * 0.5f
                         : r.max.y - layout.height;
    for (auto& line : layout.lines) {
        float w = font->CalcTextSizeA(layout.sizePx, FLT_MAX, 0, line.c_str()).x;
        float x = column == 0 ? r.min.x : column == 1 ? (r.min.x + r.max.x - w) * 0.5f : r.max.x - w;
        // Half the line gap goes above the glyphs: at 20 pixels the line is 23 high and the text
        // starts 1.5 lower.
        dl.AddText(font, layout.sizePx, {x, y + (lineHeight - layout.sizePx) * 0.5f}, color, line.c_str());
        y += lineHeight;
    }
    if (TextAudit* audit = TextAudit::active())
        audit->texts.push_back(audited(font, sizePx, r, text, layout));
}

void drawImage(ImDrawList& dl, const PixelRect& r, Color color) {
    if (color.a <= 0) return;
    dl.AddRectFilled(r.min, r.max, toImColor(color));
}

void drawToggle(ImDrawList& dl, const PixelRect& r, bool on) {
    float side = std::min(r.height(), r.width()) * 0.8f;
    // The box sits at the left of the rectangle, with the same margin there as above and below
    // when the rectangle is wider than high: 30 high gives a side of 24 and margins of 3.
    ImVec2 a{r.min.x + (r.height() - side) * 0.5f, (r.min.y + r.max.y - side) * 0.5f};
    PixelRect b{a, {a.x + side, a.y + side}};
    box(dl, b, kBox);
    if (!on) return;
    float th = std::max(2.0f, side * 0.12f);
    dl.AddLine({a.x + side * 0.2f, a.y + side * 0.52f}, {a.x + side * 0.42f, a.y + side * 0.75f}, kAccent,
               th);
    dl.AddLine({a.x + side * 0.42f, a.y + side * 0.75f}, {a.x + side * 0.8f, a.y + side * 0.25f}, kAccent,
               th);
}

void drawSlider(ImDrawList& dl, const PixelRect& r, float fraction) {
    float cy = (r.min.y + r.max.y) * 0.5f, th = std::max(2.0f, r.height() * 0.22f);
    float knob = r.height() * 0.42f;
    // The track stops one knob radius short of both ends, so the knob stays inside the rectangle
    // at 0 and 1. In a 200 by 20 slider it runs from 8.4 to 191.6, and a fraction of 0.5 lands on
    // 100.
    float x0 = r.min.x + knob, x1 = r.max.x - knob;
    float x = x0 + (x1 - x0) * clamp01(fraction);
    dl.AddRectFilled({x0, cy - th * 0.5f}, {x1, cy + th * 0.5f}, IM_COL32(170, 170, 170, 255), th * 0.5f);
    dl.AddRectFilled({x0, cy - th * 0.5f}, {x, cy + th * 0.5f}, kAccent, th * 0.5f);
    dl.AddCircleFilled({x, cy}, knob, kBox);
    dl.AddCircle({x, cy}, knob, kEdge, 0, std::max(1.0f, knob * 0.12f));
}

void drawDropdown(ImDrawList& dl, const WidgetFonts& f, const PixelRect& r, const std::string& caption,
                  bool ownBackground) {
    if (ownBackground) box(dl, r, kBox);
    float h = r.height();
    // The right inset of one full height keeps the caption clear of the arrow.
    drawText(dl, f.regular, h * 0.5f, inset(r, h * 0.3f, h), caption, kMiddleLeft, kInk);
    arrow(dl, {r.max.x - h * 0.5f, (r.min.y + r.max.y) * 0.5f}, h * 0.35f, true);
}

void drawDropdownList(ImDrawList& dl, const WidgetFonts& f, const PixelRect& list,
                      const std::vector<std::string>& options, int selected, ImVec2 mouse) {
    // Must stay the same division as in WidgetInput::pressAt, or the highlighted row would differ
    // from the one a tap selects.
    float rowH = list.height() / float(std::max<size_t>(options.size(), 1));
    box(dl, list, kBox);
    for (size_t i = 0; i < options.size(); ++i) {
        PixelRect row{{list.min.x, list.min.y + rowH * float(i)},
                      {list.max.x, list.min.y + rowH * float(i + 1)}};
        if (row.contains(mouse)) dl.AddRectFilled(row.min, row.max, kHover);
        if (int(i) == selected)
            dl.AddCircleFilled({row.min.x + rowH * 0.3f, (row.min.y + row.max.y) * 0.5f}, rowH * 0.1f,
                               kAccent);
        drawText(dl, f.regular, rowH * 0.5f, inset(row, rowH * 0.55f, rowH * 0.2f), options[i], kMiddleLeft,
                 kInk);
    }
}

void drawInputField(ImDrawList& dl, const WidgetFonts& f, const PixelRect& r, const std::string& shown,
                    bool focused, bool ownBackground, double seconds) {
    if (ownBackground) box(dl, r, kBox);
    float h = r.height(), size = h * 0.5f;
    PixelRect inner = inset(r, h * 0.25f, h * 0.25f);
    ImFont* font = fontOr(f.regular);
    float w = font->CalcTextSizeA(size, FLT_MAX, 0, shown.c_str()).x;
    // A long text scrolls so its end (where the caret is) stays in view.
    float x = inner.min.x + std::min(0.0f, inner.width() - w - size * 0.2f);
    // A scrolled text starts left of the field, so it is clipped to the inner rectangle,
    // intersected with the clip already in force.
    dl.PushClipRect(inner.min, inner.max, true);
    dl.AddText(font, size, {x, (r.min.y + r.max.y - size) * 0.5f}, kInk, shown.c_str());
    // The caret shows for the first 0.6 of every second.
    if (focused && std::fmod(seconds, 1.0) < 0.6) {
        float cx = x + w + 1;
        dl.AddLine({cx, r.min.y + h * 0.22f}, {cx, r.max.y - h * 0.22f}, kInk, std::max(1.0f, h * 0.04f));
    }
    dl.PopClipRect();
}

void drawOptionSelector(ImDrawList& dl, const WidgetFonts& f, const PixelRect& r,
                        const std::string& current) {
    float h = r.height(), cy = (r.min.y + r.max.y) * 0.5f;
    arrow(dl, {r.min.x + h * 0.4f, cy}, h * 0.4f, false, true);
    arrow(dl, {r.max.x - h * 0.4f, cy}, h * 0.4f, false, false);
    // Insets of 0.8 of the height keep the text clear of the arrows, which end 0.6 in from the
    // sides at most.
    drawText(dl, f.bold ? f.bold : f.regular, h * 0.5f, inset(r, h * 0.8f, h * 0.8f), current, kMiddleCentre,
             kInk);
}

void drawDisabledVeil(ImDrawList& dl, const PixelRect& r) {
    // Translucent, so whatever was drawn before it still shows through.
    dl.AddRectFilled(r.min, r.max, IM_COL32(200, 200, 200, 110));
}

} // namespace destruct
