// MapInstance: the catalogue metadata and the world gravity carried by the root of a map template.
#pragma once

#include "platform/scene/component.h"

#include <string>

namespace destruct {

/// Who made a map.
enum class Creation { Developer = 0, UserConcept = 1, UserMap = 2 };

class MapInstance : public Component {
    DESTRUCT_COMPONENT(MapInstance)
  public:
    std::string username;                  ///< author name
    Creation author = Creation::Developer; ///< in templates: 0 developer, 1 user concept, 2 user map
    int played = 0;                        ///< play counter of the catalogue entry
    int terrainID = -1;                    ///< environment the map was made for
    /// Strength of world gravity while this map plays, m/s^2; negative leaves gravity as it is.
    float gravity = -1;

    void visitFields(FieldVisitor& v) override;
};

} // namespace destruct
