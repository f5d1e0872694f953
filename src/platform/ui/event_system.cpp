// EventSystem: press, drag, release and tap routing from the frame's touches.
#include "platform/ui/event_system.h"

#include "platform/input/input.h"
#include "platform/scene/entity.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/selectable.h"

namespace destruct {

namespace {

// Turns each frame's touches into one press record per finger, made on Began, updated on Moved and
// dropped on Ended or Canceled. The handler and the selectable are looked up separately from the
// topmost hit entity upwards, so they may sit on different entities. Later events go to the stored
// handler wherever the finger is, while a tap needs the finger to end over the stored selectable.
// A touch that begins over no widget adds no record.
Component* findHandler(Entity* from) {
    for (Entity* e = from; e; e = e->transform().parent())
        for (auto& c : e->components())
            if (!c->destroying() && c->enabled() && dynamic_cast<PointerHandler*>(c.get())) return c.get();
    return nullptr;
}

Selectable* findSelectable(Entity* from) {
    for (Entity* e = from; e; e = e->transform().parent())
        if (auto* s = e->get<Selectable>(); s && s->enabled()) return s;
    return nullptr;
}

} // namespace

EventSystem::EventSystem(Scene& scene) : scene_(scene) {
    // Touches must be read before they are routed.
    scene.system<Input>();
}

void EventSystem::beginFrame(Scene& scene) {
    for (const Touch& t : Input::of(scene).touches()) {
        auto it = presses_.find(t.fingerId);
        switch (t.phase) {
        case TouchPhase::Began:
            begin(t);
            break;
        case TouchPhase::Moved:
            if (it != presses_.end()) move(t, it->second);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (it != presses_.end()) {
                // The record is copied and erased before end() runs, so during the up event and
                // the tap isPointerOverWidget is already false for this finger.
                Press p = it->second;
                presses_.erase(it);
                end(t, p, t.phase == TouchPhase::Canceled);
            }
            break;
        case TouchPhase::Stationary:
            break;
        }
    }
}

PointerHandler* EventSystem::handlerOf(const Press& p) const {
    Component* c = p.handler.get();
    // Checked again at each use, because the component may have been disabled or marked for
    // destruction since the press began.
    return c && !c->destroying() && c->isActiveAndEnabled() ? dynamic_cast<PointerHandler*>(c) : nullptr;
}

void EventSystem::begin(const Touch& t) {
    Entity* hit = hitTest(scene_, t.position);
    if (!hit) return;
    Press p;
    p.handler.reset(findHandler(hit));
    p.selectable.reset(findSelectable(hit));
    p.pressPosition = p.lastPosition = t.position;
    presses_[t.fingerId] = p;
    if (PointerHandler* h = handlerOf(p)) h->onPointerDown({t.fingerId, t.position, {}, t.position});
}

void EventSystem::move(const Touch& t, Press& p) {
    PointerEvent e{t.fingerId, t.position, t.position - p.lastPosition, p.pressPosition};
    p.lastPosition = t.position;
    // Measured from the press point, not the last position, so slow moves add up: at threshold 10,
    // three moves of 4 pixels in one direction start the drag on the third.
    if (!p.dragging && (t.position - p.pressPosition).length() >= dragThreshold) {
        p.dragging = true;
        if (PointerHandler* h = handlerOf(p)) h->onBeginDrag(e);
    }
    if (p.dragging)
        if (PointerHandler* h = handlerOf(p)) h->onDrag(e);
}

void EventSystem::end(const Touch& t, Press& p, bool canceled) {
    // A finger that moved and lifted within one frame (a flick, or any drag at a low frame rate) drags
    // before it ends, as it would have over more frames.
    if (t.position != p.lastPosition) move(t, p);
    if (PointerHandler* h = handlerOf(p))
        h->onPointerUp({t.fingerId, t.position, t.position - p.lastPosition, p.pressPosition});
    // The right mouse button looks around; it never presses a button.
    if (canceled || t.fingerId == kMouseRightFinger) return;
    Selectable* s = p.selectable.get();
    if (!s || s->destroying() || !s->usable()) return;
    Entity* hit = hitTest(scene_, t.position);
    if (hit && findSelectable(hit) == s) s->pressAt(t.position);
}

bool EventSystem::isOverWidget(Vec2 screen) const {
    return hitTest(scene_, screen) != nullptr;
}

} // namespace destruct
