// Builders for the menu and HUD screens.
#include "ui/widget_builder.h"

#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "ui/slider_readout.h"

namespace destruct::ui {

namespace {

// Shared by row captions and slider readouts so both ends of a row match; headings and the paired
// buttons use 30.
constexpr int kCaptionSize = 26;
constexpr float kCaptionShare = 0.42f; // of a row, left of its control
constexpr float kReadoutShare = 0.3f;  // of a row, right of a slider: room for what the value means
// Taken off a row's rectangle but not off the height it uses up: a 58 unit row gets a 50 unit
// rectangle centred in its slot, which leaves 4 units free above and below.
constexpr float kRowGap = 8;

/// The caption at the row's left and the control's rectangle after it, up to `end` of the row.
Entity* captioned(Scene& scene, Entity* r, const std::string& caption, float end) {
    label(scene, area(scene, "Caption", r, {0, 0}, {kCaptionShare, 1}), caption, kCaptionSize,
          TextAlignment::MiddleLeft);
    // The control is inset by a tenth of the row at top and bottom, while the caption keeps the
    // full height.
    return area(scene, "Control", r, {kCaptionShare, 0.1f}, {end, 0.9f});
}

// Works on an entity that is already placed, so point-anchored buttons and the stretched halves of
// a `Column` row share one look. The image on `e` takes the touches; the label is a child that
// lets them through.
Button* dressAsButton(Scene& scene, Entity* e, const std::string& text, Color color, int fontSize) {
    image(e, color, true);
    boldLabel(scene, e, text, fontSize, TextAlignment::MiddleCenter);
    return e->add<Button>();
}

/// The room right of the box a switch draws at its left end, `box` wide.
Entity* afterBox(Scene& scene, Entity* e, float box) {
    Entity* caption = area(scene, "Caption", e, {0, 0}, {1, 1});
    // Narrowing by `box` and moving the centre right by half of it shifts only the left edge. With
    // a box of 58 in a parent 300 wide, the caption is 242 wide and runs from 58 to 300.
    caption->get<RectTransform>()->sizeDelta = {-box, 0};
    caption->get<RectTransform>()->anchoredPosition = {box * 0.5f, 0};
    return caption;
}

} // namespace

Entity* widget(Scene& scene, const std::string& name, Entity* parent, Vec2 anchor, Vec2 position, Vec2 size) {
    Entity* e = scene.createEntity(name, parent);
    auto* rt = e->add<RectTransform>();
    // Both anchors on one point make `sizeDelta` the size itself; with the anchors apart it would
    // be added to the stretch between them.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return e;
}

Entity* area(Scene& scene, const std::string& name, Entity* parent, Vec2 anchorMin, Vec2 anchorMax) {
    Entity* e = scene.createEntity(name, parent);
    auto* rt = e->add<RectTransform>();
    rt->stretchToParent();
    // Set after `stretchToParent`, so the caller's shares are the ones that stay.
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    return e;
}

Image* image(Entity* e, Color color, bool takesTouches) {
    auto* img = e->add<Image>();
    img->color = color;
    img->raycastTarget = takesTouches;
    return img;
}

Text* text(Entity* e, const std::string& text, int fontSize, TextAlignment alignment) {
    auto* t = e->add<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->color = kWhite;
    // Captions lie over buttons and switches, so they must not catch the touch meant for the image
    // below.
    t->raycastTarget = false;
    return t;
}

Text* label(Scene& scene, Entity* parent, const std::string& s, int fontSize, TextAlignment alignment) {
    return text(area(scene, "Label", parent, {0, 0}, {1, 1}), s, fontSize, alignment);
}

Text* boldLabel(Scene& scene, Entity* parent, const std::string& s, int fontSize, TextAlignment alignment) {
    Text* t = label(scene, parent, s, fontSize, alignment);
    t->fontStyle = FontStyle::Bold;
    return t;
}

Button* button(Scene& scene, const std::string& name, Entity* parent, Vec2 anchor, Vec2 position, Vec2 size,
               const std::string& text, Color color, int fontSize) {
    return dressAsButton(scene, widget(scene, name, parent, anchor, position, size), text, color, fontSize);
}

// The box is taken to be as wide as the switch is tall: at a size of 240 by 60 the caption gets
// the right-hand 180 units.
Toggle* switchBox(Scene& scene, const std::string& name, Entity* parent, Vec2 anchor, Vec2 position,
                  Vec2 size, const std::string& caption, int fontSize, SwitchCaption at, Color color) {
    Entity* e = widget(scene, name, parent, anchor, position, size);
    image(e, color, true);
    // The caption keeps to the room after the box, so the box never covers its first letters.
    label(scene, afterBox(scene, e, size.y), caption, fontSize,
          at == SwitchCaption::BesideBox ? TextAlignment::MiddleLeft : TextAlignment::MiddleCenter);
    return e->add<Toggle>();
}

// Each call uses up height, so the order of calls is the order on the page. With `top` at -100,
// the first 58 unit row is centred at -129 and the next at -187.
Entity* Column::row(const std::string& name, float height) {
    float centre = top - used - height * 0.5f;
    used += height;
    // The default `span` of {0, 0} lands here, as does one whose right edge is not beyond its
    // left. Only this branch uses `x` and `width`.
    if (span.y <= span.x)
        return widget(scene, name, parent, {0.5f, 1}, {x, centre}, {width, height - kRowGap});
    Entity* e = area(scene, name, parent, {span.x, 1}, {span.y, 1});
    auto* rt = e->get<RectTransform>();
    rt->anchoredPosition = {0, centre};
    // Both anchors sit on the parent's top edge, so the width comes from the span alone and the y
    // part is the full height.
    rt->sizeDelta = {0, height - kRowGap};
    return e;
}

void Column::heading(const std::string& text) {
    boldLabel(scene, row("Heading"), text, 30, TextAlignment::LowerLeft);
}

Toggle* Column::toggle(const std::string& name, const std::string& caption) {
    Entity* r = row(name);
    auto* t = r->add<Toggle>();
    // Keeps `kRow`, 58 units, free for the box, although the row's rectangle is only 50 tall.
    label(scene, afterBox(scene, r, kRow), caption, kCaptionSize, TextAlignment::MiddleLeft);
    return t;
}

Slider* Column::slider(const std::string& name, const std::string& caption, float min, float max, bool whole,
                       int decimals) {
    Entity* r = row(name);
    // Leaves the slider the shares from 0.42 to 0.7 of the row; the readout takes the rest.
    Entity* control = captioned(scene, r, caption, 1 - kReadoutShare);
    auto* s = control->add<Slider>();
    s->setMinValue(min);
    s->setMaxValue(max);
    s->setWholeNumbers(whole);
    Entity* value = area(scene, "Value", r, {1 - kReadoutShare, 0}, {1, 1});
    // Starts empty and shares its entity with the `SliderReadout` added next, which is given the
    // slider to follow.
    text(value, "", kCaptionSize, TextAlignment::MiddleRight);
    auto* readout = value->add<SliderReadout>();
    readout->slider.reset(s);
    // A whole-number slider shows no decimals, whatever the caller passed.
    readout->decimals = whole ? 0 : decimals;
    return s;
}

Dropdown* Column::dropdown(const std::string& name, const std::string& caption,
                           std::vector<std::string> options) {
    Entity* control = captioned(scene, row(name), caption, 1);
    auto* d = control->add<Dropdown>();
    d->setOptions(std::move(options));
    return d;
}

OptionSelector* Column::selector(const std::string& name, const std::string& caption,
                                 std::vector<std::string> options) {
    Entity* control = captioned(scene, row(name), caption, 1);
    image(control, kField, true);
    auto* o = control->add<OptionSelector>();
    o->options = std::move(options);
    return o;
}

std::pair<Button*, Button*> Column::buttons(const std::string& name, const std::string& caption,
                                            const std::string& left, const std::string& right) {
    Entity* r = row(name);
    label(scene, area(scene, "Caption", r, {0, 0}, {kCaptionShare, 1}), caption, kCaptionSize,
          TextAlignment::MiddleLeft);
    // Each takes half the room after the caption, with a gap between them.
    constexpr float kGap = 12;
    // With the caption at 0.42 this is 0.71, so each button gets 0.29 of the row.
    const float mid = kCaptionShare + (1 - kCaptionShare) * 0.5f;
    Entity* a = area(scene, "Left", r, {kCaptionShare, 0.04f}, {mid, 0.96f});
    Entity* b = area(scene, "Right", r, {mid, 0.04f}, {1, 0.96f});
    for (Entity* e : {a, b}) {
        // Each button loses 6 units of width and moves 3 away from the other. The outer edges stay
        // in place and the inner ones draw back 6 each, which makes the 12 unit gap.
        e->get<RectTransform>()->sizeDelta = {-kGap * 0.5f, 0};
        e->get<RectTransform>()->anchoredPosition = {(e == a ? -kGap : kGap) * 0.25f, 0};
    }
    return {dressAsButton(scene, a, left, kQuiet, 30), dressAsButton(scene, b, right, kQuiet, 30)};
}

// Names repeat in built screens: rows reuse "Caption", "Control" and "Label". To reach a part of
// one row, start from that row's entity, or the first match in the tree is returned.
Entity* findNamed(Entity* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->name() == name) return root;
    // A child's whole subtree is searched before its next sibling, so a deep match under an
    // earlier child wins over a direct child further on.
    for (Entity* ch : root->transform().children())
        if (Entity* found = findNamed(ch, name)) return found;
    return nullptr;
}

} // namespace destruct::ui
