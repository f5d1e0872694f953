// Jost: the look joystick, fixed or under the finger, optionally shown as four direction buttons.
#pragma once

#include "platform/core/vec2.h"
#include "platform/scene/component.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/toggle.h"

namespace destruct {

/// Sits on the look joystick's touch area. Its first child is the stick background, whose first child is
/// the knob. `inpVec` is the stick's two-axis output that the camera look reads through Horizontal() and
/// Vertical(); it is (0, 0) whenever no finger is on the stick.
class Jost : public Component, public PointerHandler {
    DESTRUCT_COMPONENT(Jost)
  public:
    /// The look joystick of the running scene, set in its activation step.
    static inline Ref<Jost> J;

    Ref<RectTransform> joystickRect; ///< the stick as a whole (background with knob)
    Ref<Image> bgImg;                ///< the stick background, found in the start step
    Ref<Image> joystImg;             ///< the knob, found in the start step
    Vec2 inpVec;                     ///< current output, each component in [-1, 1]
    Vec2 stJpos;                     ///< the stick's anchored position at start: its fixed place
    Ref<Toggle> jostTgl;             ///< switch: the stick stays at its fixed place
    Ref<Toggle> fixJostPosTgl;       ///< switch: touch offset
    Ref<Toggle> butsCtrlTgl;         ///< switch: direction buttons
    Ref<Entity> butsCtrl;            ///< the direction-buttons panel
    float offset = 0.25f;            ///< touch offset in background sizes (0 on a landscape screen)
    bool fixpos = false;             ///< the stick stays at its fixed place
    bool offsetter = false;          ///< the touch offset is applied
    bool buttonsControl = false;     ///< direction buttons replace the stick

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void start() override { ensureSetUp(); }

    /// Fixes the stick in place (true) or lets it follow the touch; stored as "NofixJost".
    void FixJost(bool stat);
    /// Direction buttons on or off; they show only while the stick is fixed. Stored as "ButsCtrl".
    void ButtonController(bool stat);
    /// Touch offset on or off; stored as "fixJostPos".
    void FixPos(bool stat);

    void OnPointerDown(const PointerEvent& e);
    void OnDrag(const PointerEvent& e);
    void OnPointerUp(const PointerEvent& e);

    /// The stick's x; the keyboard's axis inputs move the rig and never stand in for the stick.
    float Horizontal() const;
    /// The stick's y.
    float Vertical() const;

    void onPointerDown(const PointerEvent& e) override { OnPointerDown(e); }
    void onDrag(const PointerEvent& e) override { OnDrag(e); }
    void onPointerUp(const PointerEvent& e) override { OnPointerUp(e); }

  private:
    RectTransform* background() const;
    RectTransform* knob() const;
    /// The start step's work, at the first touch when that comes first (a stick that the touch itself
    /// brings on screen starts only in the next frame): its fixed place is never where a finger put it.
    void setUp();
    void ensureSetUp() {
        if (!setUp_) {
            setUp_ = true;
            setUp();
        }
    }
    bool setUp_ = false;
};

} // namespace destruct
