// Hit-testing walks each top-level canvas in draw order and keeps the last hit.
#include "platform/ui/hit_test.h"

#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

#include <algorithm>

namespace destruct {

namespace {

// Collects the touchable entities under a point by walking each top-level canvas parent before
// child, lower sortingOrder first, then reverses the list so the topmost comes first. The stable
// sort leaves canvases of equal order as findAll gave them.
bool takesTouches(const Entity& e) {
    for (auto* g : e.getAll<Graphic>())
        if (g->enabled() && g->raycastTarget) return true;
    for (auto* s : e.getAll<Selectable>())
        if (s->enabled()) return true;
    return false;
}

void collect(Entity& e, Vec2 screen, std::vector<Entity*>& drawOrder) {
    // An inactive entity cuts off its whole subtree, whereas one that misses the point is merely
    // skipped, so children lying outside their parent's rectangle can still be hit.
    if (!e.activeInHierarchy()) return;
    if (auto* rt = e.get<RectTransform>(); rt && takesTouches(e) && rt->containsScreenPoint(screen))
        drawOrder.push_back(&e);
    for (Entity* ch : e.transform().children())
        collect(*ch, screen, drawOrder);
}

bool topLevel(const Canvas& c) {
    // A nested canvas is reached through the outer one's tree; listing it as well would collect
    // its widgets twice.
    for (Entity* p = c.entity().transform().parent(); p; p = p->transform().parent())
        if (p->get<Canvas>()) return false;
    return true;
}

} // namespace

std::vector<Entity*> hitTestAll(Scene& scene, Vec2 screen) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : scene.findAll<Canvas>())
        if (c->enabled() && topLevel(*c)) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<Entity*> drawOrder;
    for (Canvas* c : canvases)
        collect(c->entity(), screen, drawOrder);
    std::reverse(drawOrder.begin(), drawOrder.end());
    return drawOrder;
}

Entity* hitTest(Scene& scene, Vec2 screen) {
    auto all = hitTestAll(scene, screen);
    return all.empty() ? nullptr : all.front();
}

} // namespace destruct
