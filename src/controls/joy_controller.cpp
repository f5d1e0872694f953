// JoyController: a fixed step a frame along the stick, never below the ground plane.
#include "controls/joy_controller.h"

#include "controls/ground_floor.h"
#include "platform/input/input.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "settings/pref_keys.h"
#include "settings/presence_flag.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(JoyController);

void JoyController::visitFields(FieldVisitor& v) {
    v.field("speed", speed);
    v.field("jostick", jostick);
    v.field("butsControl", butsControl);
    v.field("moveVector", moveVector);
}

void JoyController::awake() {
    bool buttons = hasPresenceFlag(prefkey::kButsControl);
    if (butsControl) butsControl->setIsOnWithoutNotify(buttons);
    if (jostick) jostick->SetButsControl(buttons);
}

void JoyController::update() {
    // A stick can report a value with no finger down (e.g. a stale drag); only a touch moves the rig.
    if (!jostick || Input::of(*scene()).touchCount() < 1) return;
    float h = jostick->Horizontal();
    float v = jostick->Vertical();
    moveVector = {speed * 0.5f * h, 0, speed * 0.5f * v};
    Transform& t = transform();
    moveCamera(*scene(), t, moveVector);
}

} // namespace destruct
