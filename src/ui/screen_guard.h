// ScreenGuard: full screens (menus, the map viewer) hide the play screens beneath them while they are open.
#pragma once

#include "platform/scene/component.h"

#include <vector>

namespace destruct {

/// While any of `overlays` is shown, every one of `under` is hidden, so nothing of the HUD shows through or
/// takes a touch meant for the screen above; when the last overlay closes, what was shown comes back. The
/// owners of the play screens may show or hide them meanwhile: the latest wish is what comes back.
class ScreenGuard : public Component {
    DESTRUCT_COMPONENT(ScreenGuard)
  public:
    std::vector<Ref<Entity>> overlays; ///< screens that own the whole window while shown
    std::vector<Ref<Entity>> under;    ///< the play screens they cover

    void visitFields(FieldVisitor& v) override;
    /// After every component's update, so a screen opened or closed this frame is drawn right.
    void lateUpdate() override;
    /// Applies the rule now (a screen was just opened or closed outside the frame).
    void refresh() { lateUpdate(); }

  private:
    bool covered_ = false;
    std::vector<bool> wanted_; ///< each play screen's own state while covered
};

} // namespace destruct
