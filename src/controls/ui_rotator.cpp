// UIRotator: drag deltas to look angles.
#include "controls/ui_rotator.h"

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
    if (lr) lr->RotateCam(e.delta.x / kPixelsPerDegree, e.delta.y / kPixelsPerDegree);
}

} // namespace destruct
