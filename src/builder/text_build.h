// TextBuild: where the build of one map text stands, shared by the routine that builds it a few records a
// frame and by the editor, which can finish it at once or drop it.
#pragma once

#include "maps/map_text.h"
#include "platform/scene/object.h"

#include <cstddef>
#include <string>

namespace destruct {

class Entity;

struct TextBuild {
    TextBuild(std::string dataString, Ref<Entity> parentTr, bool placeCamera)
        : text(std::move(dataString)), cursor(text), total(maptext::countRecords(text)),
          parent(std::move(parentTr)), replaceCam(placeCamera) {}
    TextBuild(const TextBuild&) = delete;
    TextBuild& operator=(const TextBuild&) = delete;

    const std::string text;
    maptext::RecordCursor cursor; ///< over `text`, at the next record
    const std::size_t total;      ///< records in the text
    std::size_t next = 0;         ///< index of the next record
    Ref<Entity> parent;           ///< the objects are made its children when set
    bool replaceCam = false;      ///< the workshop camera is placed over the map at the end
    int undoStep = 0;             ///< serial of the undo step the objects are filed under; 0 for none
    bool wrongInput = false;      ///< a field did not read
    bool over = false;            ///< every record is built, or a bad one ended the build
    bool ended = false;           ///< the steps after the last record have run
    bool dropped = false;         ///< stopped where it stands; the routine ends at its next step
};

} // namespace destruct
