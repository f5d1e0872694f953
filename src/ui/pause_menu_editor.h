// The pause menu's narrow view of the level editor, set by the editor while it exists.
#pragma once

#include "maps/map_links.h"

namespace destruct {

/// What the pause menu asks of the level editor: its maps button, pressed while an editor map is being
/// edited or played (`bld`), goes back to build mode instead of opening the map viewer.
class PauseMenuEditor {
  public:
    virtual ~PauseMenuEditor() = default;
    /// Enters build mode.
    virtual void BuildStart() = 0;
    /// Blocks are being placed (not an editor map being played): the launcher stays hidden.
    virtual bool placing() const = 0;

    /// Set by the editor when it is activated; reads null once the editor is gone.
    static inline MapLink<PauseMenuEditor> link;
};

} // namespace destruct
