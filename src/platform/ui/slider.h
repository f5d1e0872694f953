// Slider: a value in [minValue, maxValue], dragged left to right, raising onValueChanged on change.
#pragma once

#include "platform/ui/pointer_handler.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace destruct {

class Slider : public Selectable, public PointerHandler {
    DESTRUCT_COMPONENT(Slider)
  public:
    UiEvent<float> onValueChanged;

    void visitFields(FieldVisitor& v) override;
    /// Brings a designer's value into range without raising the event.
    void awake() override { value_ = constrain(value_); }

    float value() const { return value_; }
    /// Clamps to the range (and rounds when wholeNumbers); raises onValueChanged only on a change.
    void setValue(float v);
    void setValueWithoutNotify(float v) { value_ = constrain(v); }
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    /// Changing the range or rounding re-constrains the value, raising the event if it moves.
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool on);
    /// The value as a fraction of the range, 0..1.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    /// A touch on the slider moves the value to the touched point.
    void onPointerDown(const PointerEvent& e) override { dragTo(e.position); }
    void onDrag(const PointerEvent& e) override { dragTo(e.position); }

  private:
    float constrain(float v) const;
    void dragTo(Vec2 screen);

    float min_ = 0;
    float max_ = 1;
    bool whole_ = false;
    float value_ = 0;
};

} // namespace destruct
