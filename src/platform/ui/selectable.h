// Selectable: base of the widgets a player operates (button, toggle, slider, drop-down, field, selector).
#pragma once

#include "platform/core/vec2.h"
#include "platform/scene/component.h"

namespace destruct {

class Selectable : public Component {
  public:
    /// A non-interactable widget is drawn greyed and ignores the player (code may still set it).
    bool interactable = true;

    void visitFields(FieldVisitor& v) override { v.field("interactable", interactable); }

    /// Interactable, enabled and shown: the player can operate it.
    bool usable() const { return interactable && isActiveAndEnabled(); }
    /// What a tap on the widget does (raise a click, flip, open the list, focus); ignored unless usable.
    virtual void press() {}
    /// A tap at a screen position; widgets that care where they were tapped override it.
    virtual void pressAt(Vec2) { press(); }
};

} // namespace destruct
