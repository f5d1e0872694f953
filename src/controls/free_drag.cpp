// Free drags: touch movement the widgets did not take.
#include "controls/free_drag.h"

#include "platform/input/input.h"
#include "platform/ui/event_system.h"

namespace destruct {

Vec2 freeDragDelta(Scene& scene) {
    const EventSystem* widgets = scene.findSystem<EventSystem>();
    Vec2 sum;
    const Input& in = Input::of(scene);
    for (const Touch& t : in.touches())
        if (t.phase == TouchPhase::Moved && !in.claimed(t.fingerId) &&
            !(widgets && widgets->isPointerOverWidget(t.fingerId)))
            sum += t.deltaPosition;
    return sum;
}

} // namespace destruct
