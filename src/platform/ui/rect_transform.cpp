// RectTransform layout: anchors, pivot and offsets resolved against the parent rectangle.
#include "platform/ui/rect_transform.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/ui/canvas.h"
#include "platform/ui/screen.h"

namespace destruct {

// Resolves a widget's rectangle on demand by recursing up through its parents. Nothing is cached,
// so changes to the fields, the tree or the screen size show on the next call, at the cost of a
// new walk. canvasRect does the layout; rect restates it relative to the pivot, and screenRect
// scales it by the outermost canvas.
DESTRUCT_REGISTER_COMPONENT(RectTransform);

namespace {

void field2(FieldVisitor& v, const char* name, Vec2& value) {
    // The value is copied back afterwards so that a visitor that writes the Vec3 also changes the
    // Vec2.
    Vec3 wide{value.x, value.y, 0};
    v.field(name, wide);
    value = {wide.x, wide.y};
}

bool hasCanvasAbove(const Entity& e) {
    for (Entity* p = e.transform().parent(); p; p = p->transform().parent())
        if (p->get<Canvas>()) return true;
    return false;
}

Rect parentRect(const Entity& e) {
    for (Entity* p = e.transform().parent(); p; p = p->transform().parent()) {
        // A nested canvas does not give the screen-derived size; it counts through its own
        // RectTransform, if it has one. Ancestors with neither are passed over.
        if (Canvas* c = p->get<Canvas>(); c && !hasCanvasAbove(*p)) return {{}, c->size()};
        if (auto* rt = p->get<RectTransform>()) return rt->canvasRect();
    }
    return {{}, {float(Screen::width()), float(Screen::height())}};
}

} // namespace

void RectTransform::visitFields(FieldVisitor& v) {
    field2(v, "anchorMin", anchorMin);
    field2(v, "anchorMax", anchorMax);
    field2(v, "anchoredPosition", anchoredPosition);
    field2(v, "sizeDelta", sizeDelta);
    field2(v, "pivot", pivot);
}

void RectTransform::stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
}

Rect RectTransform::canvasRect() const {
    // A top-level canvas is the rectangle everything else hangs from.
    if (Canvas* c = entity().get<Canvas>(); c && !hasCanvasAbove(entity())) return {{}, c->size()};
    Rect p = parentRect(entity());
    Vec2 aMin = p.min + scale(p.size, anchorMin);
    Vec2 aMax = p.min + scale(p.size, anchorMax);
    Vec2 size = aMax - aMin + sizeDelta;
    // With a parent from 0 to 1000, both anchors 0.5, position 20, size 100 and pivot 0.5, the
    // pivot lands at 520 and the rectangle runs from 470 to 570.
    Vec2 pivotAt = aMin + scale(aMax - aMin, pivot) + anchoredPosition;
    return {pivotAt - scale(size, pivot), size};
}

Rect RectTransform::rect() const {
    Vec2 size = canvasRect().size;
    return {-scale(size, pivot), size};
}

Rect RectTransform::screenRect() const {
    Rect r = canvasRect();
    Canvas* c = canvas();
    if (!c) return r;
    float s = c->scaleFactor();
    return {r.min * s, r.size * s};
}

bool RectTransform::screenToLocal(Vec2 screen, Vec2& local) const {
    Canvas* c = canvas();
    if (!c) return false;
    Rect r = canvasRect();
    local = c->screenToCanvas(screen) - (r.min + scale(r.size, pivot));
    return true;
}

Canvas* RectTransform::canvas() const {
    // Overwritten at each canvas on the way up, so the outermost one wins.
    Canvas* found = nullptr;
    for (Entity* e = &entity(); e; e = e->transform().parent())
        if (Canvas* c = e->get<Canvas>()) found = c;
    return found;
}

} // namespace destruct
