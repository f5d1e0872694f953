// ScreenGuard: one stack of screens. Full screens (menus, the map viewer) hide the play screens beneath
// them while they are open; those and the stages (the editor) hide the notices over the scene.
#pragma once

#include "platform/scene/component.h"

#include <vector>

namespace destruct {

/// While any of `overlays` is shown, every one of `under` is hidden, so nothing of the HUD shows through or
/// takes a touch meant for the screen above; when the last overlay closes, what was shown comes back. The
/// `notices` (the vote bar, the tutorial, the speed readout) are hidden the same way while an overlay or one
/// of the `stages` (a screen that owns the scene but not the window: the editor) is shown. The owners of
/// the screens may show or hide them meanwhile: the latest wish is what comes back.
class ScreenGuard : public Component {
    DESTRUCT_COMPONENT(ScreenGuard)
  public:
    std::vector<Ref<Entity>> overlays; ///< screens that own the whole window while shown
    std::vector<Ref<Entity>> under;    ///< the play screens they cover
    std::vector<Ref<Entity>> stages;   ///< screens that own the scene and leave the look to the player
    std::vector<Ref<Entity>> notices;  ///< covered by the overlays and the stages

    void visitFields(FieldVisitor& v) override;
    /// After every component's update, so a screen opened or closed this frame is drawn right.
    void lateUpdate() override;
    /// Applies the rule now (a screen was just opened or closed outside the frame).
    void refresh() { lateUpdate(); }

  private:
    /// Screens hidden together, with what their owners want shown once they are uncovered.
    struct Covered {
        bool covered = false;
        std::vector<bool> wanted;
        void apply(const std::vector<Ref<Entity>>& screens, bool cover);
    };
    Covered under_, notices_;
};

} // namespace destruct
