// MapNameLabel: following the map flow's current map.
#include "maps/map_name_label.h"

#include "maps/mapper.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

namespace destruct {

// Copies the name of the map flow's current map into a text widget on every update, by polling the
// shared Mapper, and blanks the widget when no map is set.
DESTRUCT_REGISTER_COMPONENT(MapNameLabel);

void MapNameLabel::visitFields(FieldVisitor& v) {
    v.field("label", label);
}

void MapNameLabel::update() {
    Text* t = label.get();
    Mapper* m = Mapper::M.get();
    if (!t || !m) return;
    Entity* map = m->cmap.get();
    t->text = map ? map->name() : std::string();
}

} // namespace destruct
