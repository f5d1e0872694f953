// Image widget fields.
#include "platform/ui/image.h"

#include "platform/scene/component_registry.h"

namespace destruct {

// Hands the visitor the inherited Graphic fields first, then the sprite name.
DESTRUCT_REGISTER_COMPONENT(Image);

void Image::visitFields(FieldVisitor& v) {
    Graphic::visitFields(v);
    v.field("sprite", sprite);
}

} // namespace destruct
