// EnviromentPreset: one environment of the map flow, a sky material and the terrain entity shown with it.
#pragma once

#include "platform/scene/entity.h"
#include "platform/scene/field.h"

#include <string>

namespace destruct {

struct EnviromentPreset {
    std::string skyBox;        ///< name of a sky material
    Ref<Entity> terrainObject; ///< the terrain entity (tagged "Finish"), active only while shown
    std::string name;          ///< what the player reads, "Meadow"
    float gravity = -1;        ///< m/s^2 it brings; below 0: Earth's

    void visitFields(FieldVisitor& v) {
        v.field("skyBox", skyBox);
        v.field("terrainObject", terrainObject);
        v.field("name", name);
        v.field("gravity", gravity);
    }
};

} // namespace destruct
