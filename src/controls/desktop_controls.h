// DesktopControls: mouse clicks, Space, the wheel and the named keys of a mouse-and-keyboard desktop.
#pragma once

#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/ui/ui_event.h"

#include <string>
#include <vector>

namespace destruct {

/// Lives on the player rig. Space and a left click on open ground (the look area's `Click`) raise `onFire`;
/// every other key that goes down is told through `onKey` for the game to give it a meaning; the wheel
/// zooms `cam` within `minFov`..`maxFov`. Nothing is raised while one of `blockers` is shown (a dialog or
/// a menu that owns the input). While `hint` (a notice over the scene that owns no input but its own
/// panel) is shown, Space and Enter raise `onHintDone`, and Space fires as well.
class DesktopControls : public Component {
    DESTRUCT_COMPONENT(DesktopControls)
  public:
    Ref<Camera> cam;                   ///< the camera the wheel zooms
    float minFov = 30, maxFov = 110;   ///< the field-of-view setting's range, degrees
    float fovPerStep = 5;              ///< degrees one wheel step narrows the view
    std::vector<Ref<Entity>> blockers; ///< while any is shown the desktop keys do nothing
    Ref<Entity> hint;                  ///< a notice that Space and Enter close

    UiEvent<> onFire;
    UiEvent<> onHintDone;
    UiEvent<const std::string&> onKey;

    void visitFields(FieldVisitor& v) override;
    void update() override;
    /// A left click that was not a drag landed on no widget.
    void Click();
    /// No blocker is shown.
    bool free() const;
};

} // namespace destruct
