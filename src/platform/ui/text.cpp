// Text widget fields.
#include "platform/ui/text.h"

#include "platform/scene/component_registry.h"

namespace destruct {

// Passes the label's fields to a visitor, carrying both enums through an int that the visitor may
// change.
DESTRUCT_REGISTER_COMPONENT(Text);

void Text::visitFields(FieldVisitor& v) {
    Graphic::visitFields(v);
    v.field("text", text);
    int style = int(fontStyle);
    v.field("fontStyle", style);
    fontStyle = style == 1 ? FontStyle::Bold : FontStyle::Normal;
    v.field("fontSize", fontSize);
    int align = int(alignment);
    v.field("alignment", align);
    // A number outside 0..8, such as 9, falls back to UpperLeft.
    alignment = align >= 0 && align <= 8 ? TextAlignment(align) : TextAlignment::UpperLeft;
}

} // namespace destruct
