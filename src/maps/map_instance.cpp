// MapInstance fields.
#include "maps/map_instance.h"

#include "platform/scene/component_registry.h"

#include <algorithm>

namespace destruct {

// Registers MapInstance with the component registry and hands its fields to a visitor by name,
// keeping author within the enum's range.
DESTRUCT_REGISTER_COMPONENT(MapInstance);

void MapInstance::visitFields(FieldVisitor& v) {
    v.field("username", username);
    // The visitor works on an int copy, which is clamped before it goes back: 7 becomes UserMap
    // and -1 becomes Developer.
    int kind = static_cast<int>(author);
    v.field("author", kind);
    author = static_cast<Creation>(std::clamp(kind, 0, 2));
    v.field("played", played);
    v.field("terrainID", terrainID);
    v.field("gravity", gravity);
}

} // namespace destruct
