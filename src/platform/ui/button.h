// Button: raises onClick when the player taps it.
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace destruct {

class Button : public Selectable {
    DESTRUCT_COMPONENT(Button)
  public:
    UiEvent<> onClick;

    /// The player's tap: raises onClick when usable.
    void press() override {
        if (usable()) onClick.invoke();
    }
};

} // namespace destruct
