// Pausepress: the back key opens and closes the pause menu; at the start it runs the menu's start-up pass.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

/// Lives on the pause menu's parent, which stays active while the menu entity is shown and hidden.
class Pausepress : public Component {
    DESTRUCT_COMPONENT(Pausepress)
  public:
    bool paused = false; ///< the back key last opened the menu
    Ref<Entity> menu;    ///< the pause menu's entity
    /// Set by the title's Settings button: the next scene opens on the menu's game settings.
    static inline bool openSettingsAtStart = false;

    void visitFields(FieldVisitor& v) override;
    /// Runs the menu's start-up pass, then opens the settings when the title asked for them.
    void start() override;
    /// The back key: opens the menu, or closes the one it opened.
    void update() override;
    /// Shows the menu and pauses the game.
    void Paus();
    /// Closes the menu (which resumes the game) and hides it.
    void Cont();
};

} // namespace destruct
