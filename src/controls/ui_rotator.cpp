// UIRotator: drag deltas to look angles.
#include "controls/ui_rotator.h"

#include "controls/desktop_controls.h"
#include "platform/input/input.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(UIRotator);

namespace {
constexpr float kPixelsPerDegree = 10;
} // namespace

void UIRotator::awake() {
    if (lr || !scene()) return;
    for (Entity* player : scene()->findWithTag("Player"))
        if (auto* rotator = player->get<LookRotator>()) {
            lr.reset(rotator);
            return;
        }
}

void UIRotator::OnDrag(const PointerEvent& e) {
    if (Input::of(*scene()).claimed(e.pointerId)) return; // the editor lays blocks with this drag
    if (lr) lr->RotateCam(e.delta.x / kPixelsPerDegree, e.delta.y / kPixelsPerDegree);
}

} // namespace destruct

namespace destruct {

void UIRotator::onPointerUp(const PointerEvent& e) {
    if (dragged_ || e.pointerId != kMouseLeftFinger || !lr) return;
    // The event system also ends a cancelled touch (the window lost focus): that is no click.
    for (const Touch& t : Input::of(*scene()).touches())
        if (t.fingerId == e.pointerId && t.phase == TouchPhase::Canceled) return;
    if (auto* desktop = lr->entity().get<DesktopControls>()) desktop->Click();
}

} // namespace destruct
