// Buildpref: what every object placed in the level editor remembers of its catalogue entry.
#include "builder/buildpref.h"

#include "platform/scene/component_registry.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(Buildpref);

void Buildpref::visitFields(FieldVisitor& v) {
    v.field("isBlock", isBlock);
    v.field("type", type);
    v.field("mat", mat);
}

} // namespace destruct
