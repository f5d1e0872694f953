// MapPackSO: one pack of the map catalogue, its map templates in display order.
#pragma once

#include "platform/scene/field.h"

#include <string>
#include <vector>

namespace destruct {

struct MapPackSO {
    std::string name;              ///< the pack button's label
    std::vector<TemplateRef> maps; ///< map templates; the root of each carries a MapInstance

    void visitFields(FieldVisitor& v) {
        v.field("name", name);
        v.field("maps", maps);
    }
};

} // namespace destruct
