// SliderReadout: a text that shows its slider's value, also after the value was set without an event.
#pragma once

#include "platform/scene/component.h"

#include <functional>
#include <string>

namespace destruct {

class Slider;

/// Sits on a text entity; every frame the text becomes the slider's value with `decimals` decimals.
class SliderReadout : public Component {
    DESTRUCT_COMPONENT(SliderReadout)
  public:
    Ref<Slider> slider;
    int decimals = 2;
    /// What the value means, shown after it ("1/16" for a game speed); empty shows the value alone.
    std::function<std::string(float)> meaning;
    bool meaningOnly = false; ///< show the meaning in place of the value

    void visitFields(FieldVisitor& v) override;
    void start() override { lateUpdate(); }
    void lateUpdate() override;

    /// The value as shown: fixed decimals, no trailing zeros ("0.3", "200", "1.25").
    static std::string format(float value, int decimals);
    /// A time scale as the player reads it: "1/16" for a whole fraction, else "0.36x".
    static std::string rateText(float rate);
};

} // namespace destruct
