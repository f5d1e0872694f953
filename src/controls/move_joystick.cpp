// MoveJoystick: the movement stick's direction buttons, default position and stored mode.
#include "controls/move_joystick.h"

#include "controls/direction_buttons.h"
#include "controls/widget_helpers.h"
#include "platform/scene/component_registry.h"
#include "platform/store/pref_store.h"
#include "settings/pref_keys.h"
#include "settings/presence_flag.h"

namespace destruct {

// Adds direction buttons and a stored mode to VirtualJoystick. Set-up settles the fixed place and
// then applies the stored mode; after that, each input passes through the base class before it may
// be snapped.
DESTRUCT_REGISTER_COMPONENT(MoveJoystick);

namespace {
// A background left at the corner of its area (unplaced) gets this anchored position instead.
constexpr float kCornerLimit = 10;
constexpr Vec2 kDefaultPosition{190, 190};
} // namespace

void MoveJoystick::visitFields(FieldVisitor& v) {
    VirtualJoystick::visitFields(v);
    v.field("buts", buts);
    v.field("buttonControl", buttonControl);
}

void MoveJoystick::setUp() {
    VirtualJoystick::setUp();
    if (buts) buts->pivot = {0.5f, 0.5f};
    if (background) {
        fixedPosition = background->anchoredPosition;
        // One coordinate at or below the limit replaces both: (5, 300) becomes (190, 190).
        if (fixedPosition.x <= kCornerLimit || fixedPosition.y <= kCornerLimit)
            fixedPosition = kDefaultPosition;
    }
    SetModeByInt(PrefStore::current().getInt(prefkey::kJostType, 0));
}

void MoveJoystick::SetButsControl(bool butsCntrl) {
    buttonControl = butsCntrl;
    setShown(buts, butsCntrl);
    setShown(handle, !butsCntrl);
    setPresenceFlag(prefkey::kButsControl, butsCntrl);
}

void MoveJoystick::SetModeByInt(int joystType) {
    // The number is stored as given, so 7 is kept as 7 but acts as fixed.
    PrefStore::current().setInt(prefkey::kJostType, joystType);
    switch (joystType) {
    case 2:
        SetMode(JoystickType::Dynamic);
        break;
    case 1:
        SetMode(JoystickType::Floating);
        break;
    default:
        SetMode(JoystickType::Fixed);
        break;
    }
}

void MoveJoystick::handleInput(float magnitude, Vec2 direction, Vec2 radius) {
    VirtualJoystick::handleInput(magnitude, direction, radius);
    // Snaps last because the base call sets the input; (0.3, 0.8) becomes (0, 1), dropping the
    // partial deflection.
    if (buttonControl) input_ = snapToDirectionButtons(input_);
}

} // namespace destruct
