// Walking the canvases in draw order, and the widget-owned share of mouse, touch and key input.
#include "platform/desktop/widget_painter.h"

#include "platform/desktop/internal/sprite_cache.h"
#include "platform/desktop/text_audit.h"

#include "platform/input/clipboard.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

#include <SDL.h>
#include <algorithm>

namespace destruct {

namespace {

/// Bold text drawn larger than this many pixels comes from the display face when it has every letter.
constexpr float kDisplayFrom = 56;

bool hasAllGlyphs(ImFont* font, const std::string& text) {
    if (!font || text.empty()) return false;
    for (unsigned char c : text)
        if (c >= 0x80 || (c != '\n' && !font->FindGlyphNoFallback(ImWchar(c)))) return false;
    return true;
}

bool topLevel(const Canvas& c) {
    for (Entity* p = c.entity().transform().parent(); p; p = p->transform().parent())
        if (p->get<Canvas>()) return false;
    return true;
}

/// Screen rectangles have their origin at the bottom left; ImGui's at the top left.
PixelRect toPixels(const Rect& r, int height) {
    float h = float(height);
    return {{r.min.x, h - r.max().y}, {r.max().x, h - r.min.y}};
}

InputField* focusedField(Scene& scene) {
    for (InputField* f : scene.findAll<InputField>())
        if (f->isFocused()) return f;
    return nullptr;
}

} // namespace

void WidgetPainter::draw(Scene& scene, ImDrawList& dl, int height, double seconds) {
    if (TextAudit* audit = TextAudit::active()) audit->texts.clear();
    openLists_.clear();
    std::vector<Canvas*> canvases;
    for (Canvas* c : scene.findAll<Canvas>())
        if (c->enabled() && topLevel(*c)) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : canvases)
        drawTree(c->entity(), dl, height, seconds);
    for (auto& open : openLists_)
        if (Dropdown* d = open.dropdown.get()) drawDropdownList(dl, fonts_, open.list, *d, mouse_);
}

void WidgetPainter::drawTree(Entity& e, ImDrawList& dl, int height, double seconds) {
    if (!e.activeInHierarchy()) return;
    if (auto* rt = e.get<RectTransform>()) drawWidget(e, dl, toPixels(rt->screenRect(), height), seconds);
    for (Entity* ch : e.transform().children())
        drawTree(*ch, dl, height, seconds);
}

void WidgetPainter::drawWidget(Entity& e, ImDrawList& dl, const PixelRect& r, double seconds) {
    auto* rt = e.get<RectTransform>();
    float scale = rt->canvas() ? rt->canvas()->scaleFactor() : 1;
    bool hasImage = false;
    for (auto& c : e.components()) {
        if (!c->enabled() || c->destroying()) continue;
        Component* comp = c.get();
        if (auto* img = dynamic_cast<Image*>(comp)) {
            hasImage = true;
            unsigned tex = sprites_ && !img->sprite.empty() ? sprites_->texture(img->sprite) : 0;
            if (tex)
                dl.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), r.min, r.max, {0, 0},
                            {1, 1}, toImColor(img->color));
            else
                drawImage(dl, r, img->color);
        } else if (auto* t = dynamic_cast<Text*>(comp)) {
            ImFont* f = t->fontStyle == FontStyle::Bold && fonts_.bold ? fonts_.bold : fonts_.regular;
            float px = float(t->fontSize) * scale;
            if (t->fontStyle == FontStyle::Bold && px > kDisplayFrom && hasAllGlyphs(fonts_.display, t->text))
                f = fonts_.display;
            drawText(dl, f, px, r, t->text, t->alignment, toImColor(t->color));
        } else if (auto* tg = dynamic_cast<Toggle*>(comp)) {
            drawToggle(dl, r, *tg);
        } else if (auto* s = dynamic_cast<Slider*>(comp)) {
            drawSlider(dl, r, *s);
        } else if (auto* d = dynamic_cast<Dropdown*>(comp)) {
            drawDropdown(dl, fonts_, r, *d, !hasImage);
            if (d->isExpanded())
                openLists_.push_back(
                    {d, r, dropdownListRect(r, int(d->options().size()), ImGui::GetIO().DisplaySize.y)});
        } else if (auto* field = dynamic_cast<InputField*>(comp)) {
            drawInputField(dl, fonts_, r, *field, !hasImage, seconds);
        } else if (auto* o = dynamic_cast<OptionSelector*>(comp)) {
            drawOptionSelector(dl, fonts_, r, *o);
        } else if (auto* sel = dynamic_cast<Selectable*>(comp); sel && !sel->interactable) {
            drawDisabledVeil(dl, r);
        }
    }
}

bool WidgetPainter::pressAt(ImVec2 p, Scene& scene) {
    // A focused field loses focus to a tap elsewhere; the tap still reaches whatever is there.
    if (InputField* f = focusedField(scene)) {
        auto* rt = f->entity().get<RectTransform>();
        if (!rt || !toPixels(rt->screenRect(), int(ImGui::GetIO().DisplaySize.y)).contains(p)) f->endEdit();
    }
    bool taken = false;
    for (auto& open : openLists_) {
        Dropdown* d = open.dropdown.get();
        if (!d || !d->isExpanded()) continue;
        if (open.list.contains(p)) {
            float rowH = open.list.height() / float(std::max<size_t>(d->options().size(), 1));
            d->select(int((p.y - open.list.min.y) / rowH));
            taken = true;
        } else if (!open.widget.contains(p)) {
            d->Hide(); // a tap beside an open list closes it and does nothing else
            taken = true;
        }
    }
    return taken;
}

WidgetPainter::Left WidgetPainter::typeInto(InputField& field, const SDL_Event& e) {
    if (e.type == SDL_TEXTINPUT) {
        field.appendText(e.text.text);
    } else if (e.type == SDL_KEYDOWN) {
        SDL_Keycode k = e.key.keysym.sym;
        bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        if (k == SDLK_BACKSPACE)
            field.backspace();
        else if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE)
            field.endEdit();
        else if (ctrl && k == SDLK_v)
            field.appendText(Clipboard::text());
        else if (ctrl && k == SDLK_c && !field.password)
            Clipboard::setText(field.text());
    } else {
        return {};
    }
    return {true, false};
}

WidgetPainter::Left WidgetPainter::handle(const SDL_Event& e, Scene& scene, float pixelsPerPoint, int width,
                                          int height) {
    switch (e.type) {
    case SDL_MOUSEMOTION:
        mouse_ = {float(e.motion.x) * pixelsPerPoint, float(e.motion.y) * pixelsPerPoint};
        return {};
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return {};
        mouse_ = {float(e.button.x) * pixelsPerPoint, float(e.button.y) * pixelsPerPoint};
        return {!pressAt(mouse_, scene), true};
    case SDL_FINGERDOWN:
        return {!pressAt({e.tfinger.x * float(width), e.tfinger.y * float(height)}, scene), true};
    case SDL_TEXTINPUT:
    case SDL_KEYDOWN:
        if (InputField* f = focusedField(scene)) return typeInto(*f, e);
        return {};
    default:
        return {};
    }
}

} // namespace destruct
