// Toggle state and its change event.
#include "platform/ui/toggle.h"

#include "platform/scene/component_registry.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(Toggle);

void Toggle::visitFields(FieldVisitor& v) {
    Selectable::visitFields(v);
    v.field("isOn", isOn_);
}

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.invoke(on);
}

} // namespace destruct
