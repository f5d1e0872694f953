// Painting the frame's widget items in their order, with the fonts and sprites only the desktop has.
#include "platform/desktop/widget_painter.h"

#include "platform/desktop/internal/sprite_cache.h"
#include "platform/desktop/text_audit.h"

#include <cstdint>

namespace destruct {

namespace {

/// Bold text drawn larger than this many pixels comes from the display face when it has every letter.
constexpr float kDisplayFrom = 56;

// Tests bytes, not characters: a byte from 0x80 up belongs to a non-ASCII character and rules the
// font out at once. Newlines pass without a glyph because layout consumes them. A null font or
// empty text gives false, so the caller keeps its other font.
bool hasAllGlyphs(ImFont* font, const std::string& text) {
    if (!font || text.empty()) return false;
    for (unsigned char c : text)
        if (c >= 0x80 || (c != '\n' && !font->FindGlyphNoFallback(ImWchar(c)))) return false;
    return true;
}

PixelRect pixels(const WidgetRect& r) {
    return {{r.min.x, r.min.y}, {r.max.x, r.max.y}};
}

} // namespace

void WidgetPainter::draw(const std::vector<WidgetItem>& items, ImDrawList& dl, double seconds, Vec2 mouse) {
    // Cleared before anything is drawn, as drawText appends to it during both passes below.
    if (TextAudit* audit = TextAudit::active()) audit->texts.clear();
    for (const WidgetItem& item : items)
        drawItem(item, dl, seconds);
    // Lists need a second pass: drawn along with their own items, they would be covered by widgets
    // later in the order.
    for (const WidgetItem& item : items)
        if (item.kind == WidgetItemKind::Dropdown && item.expanded)
            drawDropdownList(dl, fonts_, pixels(item.list), item.options, item.selected, {mouse.x, mouse.y});
}

void WidgetPainter::drawItem(const WidgetItem& item, ImDrawList& dl, double seconds) {
    PixelRect r = pixels(item.rect);
    switch (item.kind) {
    case WidgetItemKind::Image:
        return drawImageItem(item, dl);
    case WidgetItemKind::Text:
        return drawTextItem(item, dl);
    case WidgetItemKind::Toggle:
        return drawToggle(dl, r, item.on);
    case WidgetItemKind::Slider:
        return drawSlider(dl, r, item.value);
    case WidgetItemKind::Dropdown:
        return drawDropdown(dl, fonts_, r, item.text, item.ownBackground);
    case WidgetItemKind::InputField:
        return drawInputField(dl, fonts_, r, item.text, item.focused, item.ownBackground, seconds);
    case WidgetItemKind::OptionSelector:
        return drawOptionSelector(dl, fonts_, r, item.text);
    case WidgetItemKind::DisabledVeil:
        return drawDisabledVeil(dl, r);
    }
}

void WidgetPainter::drawImageItem(const WidgetItem& item, ImDrawList& dl) {
    PixelRect r = pixels(item.rect);
    // The first draw of a sprite may read its file here. No cache, no sprite name or no readable
    // file all give 0 and lead to the flat rectangle.
    unsigned tex = sprites_ && !item.sprite.empty() ? sprites_->texture(item.sprite) : 0;
    // The GL texture name is itself the ImGui texture id, widened to pointer size before the cast.
    if (tex)
        dl.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), r.min, r.max, {0, 0}, {1, 1},
                    toImColor(item.color));
    else
        drawImage(dl, r, item.color);
}

void WidgetPainter::drawTextItem(const WidgetItem& item, ImDrawList& dl) {
    ImFont* f = item.bold && fonts_.bold ? fonts_.bold : fonts_.regular;
    // The limit is exclusive: bold text at exactly 56 pixels keeps the bold face. The test uses
    // the asked size, so text that layout later shrinks below the limit still uses the display
    // face.
    if (item.bold && item.fontPx > kDisplayFrom && hasAllGlyphs(fonts_.display, item.text))
        f = fonts_.display;
    drawText(dl, f, item.fontPx, pixels(item.rect), item.text, item.placement, toImColor(item.color));
}

} // namespace destruct
