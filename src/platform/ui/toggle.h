// Toggle: an on/off switch that raises onValueChanged when its state changes.
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace destruct {

class Toggle : public Selectable {
    DESTRUCT_COMPONENT(Toggle)
  public:
    UiEvent<bool> onValueChanged;

    void visitFields(FieldVisitor& v) override;

    bool isOn() const { return isOn_; }
    /// Raises onValueChanged only when the state changes.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on) { isOn_ = on; }
    /// The player's tap: flips the state when usable.
    void press() override {
        if (usable()) setIsOn(!isOn_);
    }

  private:
    bool isOn_ = true;
};

} // namespace destruct
