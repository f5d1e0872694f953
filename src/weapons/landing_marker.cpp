// LandingMarker: registration, the out-of-reach landing point and its dot on the HUD.
#include "weapons/landing_marker.h"

#include "platform/render/camera.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/ui/rect_transform.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(LandingMarker);

void LandingMarker::visitFields(FieldVisitor& v) {
    v.field("dot", dot);
    v.field("cam", cam);
}

void LandingMarker::awake() {
    if (!LM) LM = this;
}

void LandingMarker::onDestroy() {
    if (LM.get() == this) LM.reset();
}

void LandingMarker::showAt(Vec3 at) {
    position = at;
    shown = true;
}

void LandingMarker::hide() {
    shown = false;
}

void LandingMarker::lateUpdate() {
    Entity* d = dot.get();
    if (!d) return;
    Camera* c = cam.get();
    Vec3 vp = c ? c->worldToViewportPoint(position) : Vec3{};
    bool visible = shown && c && vp.z > 0;
    if (d->activeSelf() != visible) d->setActive(visible);
    if (!visible) return;
    if (auto* rt = d->get<RectTransform>()) rt->anchorMin = rt->anchorMax = {vp.x, vp.y};
}

} // namespace destruct
