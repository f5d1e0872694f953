// Canvas scaling against the screen size.
#include "platform/ui/canvas.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"
#include "platform/ui/event_system.h"
#include "platform/ui/screen.h"

#include <cmath>

namespace destruct {

// Works out one scale from the current screen size on every call; size() divides by it and the
// screen conversions use it, so a resize needs no notification.
DESTRUCT_REGISTER_COMPONENT(Canvas);

void Canvas::visitFields(FieldVisitor& v) {
    v.field("referenceWidth", referenceWidth);
    v.field("referenceHeight", referenceHeight);
    v.field("matchWidthOrHeight", matchWidthOrHeight);
    v.field("sortingOrder", sortingOrder);
}

void Canvas::awake() {
    // A scene with widgets routes touches to them.
    if (Scene* s = scene()) s->system<EventSystem>();
}

float Canvas::scaleFactor() const {
    if (referenceWidth <= 0 || referenceHeight <= 0) return 1;
    float lw = std::log2(float(Screen::width()) / referenceWidth);
    float lh = std::log2(float(Screen::height()) / referenceHeight);
    // The blend is made on logarithms: a screen twice the reference width at the reference height
    // gives 1 and 0, so at 0.5 the scale is 2^0.5, about 1.41.
    return std::exp2(lw + (lh - lw) * clamp01(matchWidthOrHeight));
}

Vec2 Canvas::size() const {
    float s = scaleFactor();
    return {float(Screen::width()) / s, float(Screen::height()) / s};
}

} // namespace destruct
