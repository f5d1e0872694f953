// UIRotator: a screen area whose drags turn the camera through a LookRotator.
#pragma once

#include "controls/look_rotator.h"
#include "platform/scene/component.h"
#include "platform/ui/pointer_handler.h"

namespace destruct {

/// Sits on a touch-taking widget; every 10 pixels of drag turn the look by `speed` degrees. Under every
/// other widget, so a click here landed on no widget.
class UIRotator : public Component, public PointerHandler {
    DESTRUCT_COMPONENT(UIRotator)
  public:
    Ref<LookRotator> lr; ///< the look to drive; the player rig's when unset

    void visitFields(FieldVisitor& v) override { v.field("lr", lr); }
    /// Without `lr`, takes the LookRotator of the entity tagged "Player".
    void awake() override;

    void OnBeginDrag(const PointerEvent&) { dragged_ = true; }
    void OnDrag(const PointerEvent& e);

    void onPointerDown(const PointerEvent&) override { dragged_ = false; }
    void onBeginDrag(const PointerEvent& e) override { OnBeginDrag(e); }
    void onDrag(const PointerEvent& e) override { OnDrag(e); }
    /// A left-button click that never became a drag is a shot at the crosshair (the rig's DesktopControls).
    void onPointerUp(const PointerEvent& e) override;

  private:
    bool dragged_ = false;
};

} // namespace destruct
