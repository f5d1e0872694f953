// AxisMover: keyboard flying.
#include "controls/axis_mover.h"

#include "controls/ground_floor.h"
#include "platform/input/input.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(AxisMover);

void AxisMover::visitFields(FieldVisitor& v) {
    v.field("speed", speed);
    v.field("activeWith", activeWith);
}

void AxisMover::update() {
    // Hidden controls mean a menu is over the scene: the keys belong to it then.
    if (activeWith.dangling() || (activeWith && !activeWith->activeInHierarchy())) return;
    const Input& in = Input::of(*scene());
    float h = in.axis("Horizontal"), v = in.axis("Vertical");
    if (h == 0 && v == 0) return;
    Transform& t = transform();
    moveCamera(*scene(), t, Vec3{h, 0, v} * (speed * clock().unscaledDeltaTime));
}

} // namespace destruct
