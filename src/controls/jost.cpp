// Jost: the look joystick's switches, touch handling and readings, and its console owner.
#include "controls/jost.h"

#include "controls/direction_buttons.h"
#include "controls/widget_helpers.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/screen.h"
#include "settings/pref_keys.h"
#include "settings/presence_flag.h"

namespace destruct {

// Turns touches on the look stick into a two-axis value that LookRotator reads each frame while a
// finger is down. A press places a floating stick and then runs the drag code, which computes the
// value; release zeroes it. Three stored switches choose fixed or floating, knob or direction
// buttons, and touch offset. Each touch handler first makes sure the set-up has run, because it
// finds the images and records the fixed place.
DESTRUCT_REGISTER_COMPONENT(Jost);

void Jost::visitFields(FieldVisitor& v) {
    v.field("joystickRect", joystickRect);
    v.field("bgImg", bgImg);
    v.field("joystImg", joystImg);
    vec2Field(v, "inpVec", inpVec);
    vec2Field(v, "stJpos", stJpos);
    v.field("jostTgl", jostTgl);
    v.field("fixJostPosTgl", fixJostPosTgl);
    v.field("butsCtrlTgl", butsCtrlTgl);
    v.field("butsCtrl", butsCtrl);
    v.field("offset", offset);
    v.field("fixpos", fixpos);
    v.field("offsetter", offsetter);
    v.field("buttonsControl", buttonsControl);
}

// On a 1080 by 2400 portrait screen the division gives 2, so an offset of 0.25 becomes 0.5.
void Jost::awake() {
    // Whole-number division on purpose: any screen wider than it is tall turns the offset off.
    offset *= float(Screen::height() / Screen::width());
    J.reset(this);
}

void Jost::setUp() {
    // Must be read before a press can move the stick, since FixJost puts it back here.
    if (joystickRect) stJpos = joystickRect->anchoredPosition;
    Entity* bg = entity().transform().child(0);
    bgImg.reset(bg ? bg->get<Image>() : nullptr);
    Entity* knobEntity = bg ? bg->transform().child(0) : nullptr;
    joystImg.reset(knobEntity ? knobEntity->get<Image>() : nullptr);

    // The flag is stored inverted, so with nothing stored the stick starts fixed.
    fixpos = !hasPresenceFlag(prefkey::kNofixJost);
    if (jostTgl) jostTgl->setIsOnWithoutNotify(fixpos);
    FixJost(fixpos);
    buttonsControl = hasPresenceFlag(prefkey::kButsCtrl);
    if (butsCtrlTgl) butsCtrlTgl->setIsOnWithoutNotify(buttonsControl);
    ButtonController(buttonsControl);
    offsetter = hasPresenceFlag(prefkey::kFixJostPos);
    if (fixJostPosTgl) fixJostPosTgl->setIsOnWithoutNotify(offsetter);
    FixPos(offsetter);
}

void Jost::FixJost(bool stat) {
    fixpos = stat;
    // Runs again because what ButtonController shows depends on the fixpos just set; the buttons
    // choice itself stays on.
    if (buttonsControl) ButtonController(true);
    setShown(joystickRect, stat);
    setShown(butsCtrlTgl, stat);
    // The touch area's own image takes touches only while the stick floats.
    if (Image* own = entity().get<Image>()) own->raycastTarget = !stat;
    if (!stat) {
        setPresenceFlag(prefkey::kNofixJost, true);
        return;
    }
    if (joystickRect) joystickRect->anchoredPosition = stJpos;
    setPresenceFlag(prefkey::kNofixJost, false);
}

void Jost::ButtonController(bool stat) {
    buttonsControl = stat;
    bool buttons = stat && fixpos;
    setShown(butsCtrl, buttons);
    setShown(joystImg, !buttons);
    // Stores the choice itself, not what is shown, so it survives a spell with a floating stick.
    setPresenceFlag(prefkey::kButsCtrl, stat);
}

void Jost::FixPos(bool stat) {
    offsetter = stat;
    setPresenceFlag(prefkey::kFixJostPos, stat);
}

void Jost::OnPointerDown(const PointerEvent& e) {
    ensureSetUp();
    if (!fixpos && joystickRect) {
        setShown(joystickRect, true);
        Vec2 at = e.position;
        // The stick appears `offset` background sizes up and right of the finger, which OnDrag takes
        // back, so a touch that has not moved reads (0, 0).
        if (offsetter)
            if (RectTransform* bg = background()) at += bg->screenRect().size * offset;
        placePivotAt(*joystickRect, at);
    }
    OnDrag(e);
}

void Jost::OnDrag(const PointerEvent& e) {
    ensureSetUp();
    RectTransform* bg = background();
    Vec2 local;
    if (!bg || !bg->screenToLocal(e.position, local)) return;
    Vec2 size = bg->size();
    // Guards the divisions below; the last output stays as it was.
    if (size.x <= 0 || size.y <= 0) return;
    Vec2 point{local.x / size.x, local.y / size.y};
    if (offsetter && !fixpos) point += Vec2{offset, offset};
    // Half a background from the pivot is full deflection: with a width of 200, a local x of 50
    // gives 0.25, then 0.5.
    inpVec = point * 2.0f;
    if (buttonsControl && fixpos) {
        inpVec = snapToDirectionButtons(inpVec);
        return;
    }
    // Limits the stick to a circle, so (1, 1) becomes about (0.71, 0.71) and diagonals are no
    // faster.
    if (inpVec.length() > 1) inpVec = inpVec.normalized();
    if (RectTransform* k = knob()) k->anchoredPosition = scale(size * 0.5f, inpVec);
}

void Jost::OnPointerUp(const PointerEvent&) {
    ensureSetUp();
    if (!fixpos) setShown(joystickRect, false);
    inpVec = {};
    if (RectTransform* k = knob()) k->anchoredPosition = {};
}

// Only the stick: the movement keys are the axis inputs, and a drag to look while holding one must not
// turn the camera too.
float Jost::Horizontal() const {
    return inpVec.x;
}

float Jost::Vertical() const {
    return inpVec.y;
}

RectTransform* Jost::background() const {
    return bgImg ? bgImg->entity().get<RectTransform>() : nullptr;
}

RectTransform* Jost::knob() const {
    return joystImg ? joystImg->entity().get<RectTransform>() : nullptr;
}
} // namespace destruct
