// EditorShortcuts: the desktop habits of build mode: clicks place and delete, keys turn, undo, copy, save.
#pragma once

#include "platform/core/vec2.h"
#include "platform/scene/component.h"

#include "platform/core/math.h"

#include <optional>
#include <string>

namespace destruct {

class Builder;
class Input;

/// Reads the frame's key chords and mouse clicks while the editor is on. A left click away from the
/// widgets places, a right click deletes; R, T and Y turn the preview about its forward, right and up axes;
/// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, Ctrl+C and Ctrl+V copy and paste the map text, Ctrl+S saves;
/// Escape closes the inventory or an unsaved-changes dialog before it reaches the pause menu. A left drag
/// from the plate or a block lays a row or a filled rectangle of the chosen block; it does not look around.
/// With Shift held the drag selects the placed blocks in its box: Delete removes them, Ctrl+C copies their
/// map text and the arrow keys move them a metre.
/// Runs before the pause menu's back-key handler, which the game scene builds later.
class EditorShortcuts : public Component {
    DESTRUCT_COMPONENT(EditorShortcuts)
  public:
    void update() override;

    /// Runs the editor action of one chord; false when the chord means nothing in the editor.
    static bool apply(Builder& b, const std::string& chord);

  private:
    bool onInterface(Builder& b, Vec2 screen);
    /// A left drag that began on the plate or a block lays the cells between its ends when released.
    void followDrag(Builder& b, Input& in);

    /// Delete removes the selection; the arrow keys move it a metre along x and z.
    void moveSelection(Builder& b, const Input& in);
    static bool shiftHeld(const Input& in);

    struct Drag {
        Vec2 pressedAt;
        Vec3 fromCell;
        bool selecting; ///< a Shift drag chooses the blocks in its box instead of laying new ones
    };
    std::optional<Drag> drag_;
};

} // namespace destruct
