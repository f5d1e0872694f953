// The front end's widget items: each canvas tree walked in draw order, every widget component as plain data.
#include "platform/render/widget_gather.h"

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

#include <algorithm>

namespace destruct {

namespace {

// Flattens the scene's canvases into a list of plain widget items in draw order. gatherWidgets
// picks the enabled canvases that have no canvas above them, sorts them and lets a Gatherer walk
// each tree, which turns every component that describe recognises into one item. A nested canvas
// is reached through its outermost one, so it is not started separately, and this test ignores
// whether the outer canvas is enabled: if that one is disabled, the nested one gives no items
// either.
bool topLevel(const Canvas& c) {
    for (Entity* p = c.entity().transform().parent(); p; p = p->transform().parent())
        if (p->get<Canvas>()) return false;
    return true;
}

/// One mask a character, not a byte of UTF-8: the typed password itself never leaves the widget.
std::string masked(const std::string& text) {
    size_t glyphs = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte letter
    // such as C3 A9 gives one star.
    for (unsigned char c : text)
        glyphs += (c & 0xC0) != 0x80;
    return std::string(glyphs, '*');
}

WidgetRect listRect(const WidgetRect& w, size_t count, float screenHeight) {
    // An empty list still takes one row. A widget from y = 500 to 530 with 4 options needs 120
    // pixels: in a window 720 tall the list spans 530 to 650, in one 600 tall it moves up to 380
    // to 500. When neither side has room it stays below.
    float rows = w.height() * float(std::max<size_t>(count, 1));
    if (w.max.y + rows <= screenHeight || w.min.y - rows < 0)
        return {{w.min.x, w.max.y}, {w.max.x, w.max.y + rows}};
    return {{w.min.x, w.min.y - rows}, {w.max.x, w.min.y}};
}

class Gatherer {
  public:
    Gatherer(int height, std::vector<WidgetItem>& out) : height_(height), out_(out) {}

    void tree(Entity& e) {
        // An inactive entity ends its whole branch, while one without a RectTransform gives no
        // item but still has its children visited.
        if (!e.activeInHierarchy()) return;
        if (auto* rt = e.get<RectTransform>()) widget(e, *rt);
        for (Entity* ch : e.transform().children())
            tree(*ch);
    }

  private:
    void widget(Entity& e, const RectTransform& rt) {
        WidgetItem base;
        base.entity = e.id();
        base.rect = windowRect(rt, height_);
        float scale = rt.canvas() ? rt.canvas()->scaleFactor() : 1;
        bool hasImage = false;
        for (auto& c : e.components()) {
            if (!c->enabled() || c->destroying()) continue;
            WidgetItem item = base;
            // Only an image earlier in the component order counts, which is why the flag is
            // updated after the item is described.
            item.ownBackground = !hasImage;
            if (!describe(c.get(), scale, item)) continue;
            hasImage = hasImage || item.kind == WidgetItemKind::Image;
            out_.push_back(std::move(item));
        }
    }

    /// Fills `item` for the component; false when it draws nothing.
    bool describe(Component* comp, float scale, WidgetItem& item) const {
        // The first match wins, so a component that is also a Selectable but fits an earlier
        // branch yields its own kind and no DisabledVeil. That test has to stay last.
        if (auto* img = dynamic_cast<Image*>(comp)) {
            item.kind = WidgetItemKind::Image;
            item.sprite = img->sprite;
            item.color = img->color;
        } else if (auto* t = dynamic_cast<Text*>(comp)) {
            item.kind = WidgetItemKind::Text;
            item.text = t->text;
            item.color = t->color;
            item.fontPx = float(t->fontSize) * scale;
            item.bold = t->fontStyle == FontStyle::Bold;
            // The alignment value is read as row * 3 + column: 5 gives column 2 and row 1, right
            // and middle.
            item.placement = {int(t->alignment) % 3, int(t->alignment) / 3};
        } else if (auto* tg = dynamic_cast<Toggle*>(comp)) {
            item.kind = WidgetItemKind::Toggle;
            item.on = tg->isOn();
        } else if (auto* s = dynamic_cast<Slider*>(comp)) {
            item.kind = WidgetItemKind::Slider;
            item.value = clamp01(s->normalizedValue());
        } else if (auto* d = dynamic_cast<Dropdown*>(comp)) {
            dropdown(*d, item);
        } else if (auto* field = dynamic_cast<InputField*>(comp)) {
            item.kind = WidgetItemKind::InputField;
            item.text = field->password ? masked(field->text()) : field->text();
            item.focused = field->isFocused();
        } else if (auto* o = dynamic_cast<OptionSelector*>(comp)) {
            item.kind = WidgetItemKind::OptionSelector;
            item.text = o->current();
        } else if (auto* sel = dynamic_cast<Selectable*>(comp); sel && !sel->interactable) {
            item.kind = WidgetItemKind::DisabledVeil;
        } else {
            return false;
        }
        return true;
    }

    void dropdown(const Dropdown& d, WidgetItem& item) const {
        item.kind = WidgetItemKind::Dropdown;
        item.text = d.captionText();
        item.expanded = d.isExpanded();
        // A closed drop-down leaves options, selected and list at their defaults, so they mean
        // something only while expanded is set.
        if (!item.expanded) return;
        item.options = d.options();
        item.selected = d.value();
        item.list = listRect(item.rect, item.options.size(), float(height_));
    }

    int height_;
    std::vector<WidgetItem>& out_;
};

} // namespace

WidgetRect windowRect(const RectTransform& rt, int height) {
    // Screen rectangles have their origin at the bottom left; the window's at the top left.
    Rect r = rt.screenRect();
    float h = float(height);
    // Flipping y swaps the edges: in a window 600 tall, a widget from y = 100 to 150 becomes 450
    // to 500, its upper edge turning into min.y.
    return {{r.min.x, h - r.max().y}, {r.max().x, h - r.min.y}};
}

void gatherWidgets(Scene& scene, int height, std::vector<WidgetItem>& out) {
    out.clear();
    std::vector<Canvas*> canvases;
    for (Canvas* c : scene.findAll<Canvas>())
        if (c->enabled() && topLevel(*c)) canvases.push_back(c);
    // The stable sort keeps canvases with equal sortingOrder in the order findAll gave them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    Gatherer gather(height, out);
    for (Canvas* c : canvases)
        gather.tree(c->entity());
}

} // namespace destruct
