// Buildpref: what every object placed in the level editor remembers of its catalogue entry.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

/// Written by placement and the map-text loader; read by the map-text writer and the build-to-play
/// conversion.
class Buildpref : public Component {
    DESTRUCT_COMPONENT(Buildpref)
  public:
    bool isBlock = true; ///< an entry of the block catalogue (true) or of the item catalogue
    int type = 0;        ///< index into that catalogue
    int mat = 0;         ///< index into the editor's material table, for blocks

    void visitFields(FieldVisitor& v) override;
};

} // namespace destruct
