// Button registration.
#include "platform/ui/button.h"

#include "platform/scene/component_registry.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(Button);

} // namespace destruct
