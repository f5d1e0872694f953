// Slider range, rounding and pointer dragging.
#include "platform/ui/slider.h"

#include "platform/core/math.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/ui/rect_transform.h"

#include <cmath>

namespace destruct {

// Feeds pointer input and code changes through one path: dragTo turns a screen point into a
// fraction, setNormalizedValue turns that into a value, and setValue constrains it, stores it and
// raises the event. The range and rounding setters re-enter setValue with the current value.
DESTRUCT_REGISTER_COMPONENT(Slider);

void Slider::visitFields(FieldVisitor& v) {
    Selectable::visitFields(v);
    v.field("minValue", min_);
    v.field("maxValue", max_);
    v.field("wholeNumbers", whole_);
    v.field("value", value_);
}

float Slider::constrain(float v) const {
    // NaN equals nothing, itself included, so unreplaced it would count as a change on every
    // setValue.
    if (std::isnan(v)) v = min_;
    // A reversed range still clamps: min 10 and max 0 give lo 0, hi 10.
    float lo = std::fmin(min_, max_), hi = std::fmax(min_, max_);
    v = clamp(v, lo, hi);
    return whole_ ? std::round(v) : v;
}

void Slider::setValue(float v) {
    float next = constrain(v);
    if (next == value_) return;
    value_ = next;
    onValueChanged.invoke(value_);
}

void Slider::setMinValue(float v) {
    min_ = v;
    setValue(value_);
}

void Slider::setMaxValue(float v) {
    max_ = v;
    setValue(value_);
}

void Slider::setWholeNumbers(bool on) {
    whole_ = on;
    setValue(value_);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero below.
    if (max_ == min_) return 0;
    return clamp01((value_ - min_) / (max_ - min_));
}

void Slider::setNormalizedValue(float t) {
    setValue(lerp(min_, max_, clamp01(t)));
}

void Slider::dragTo(Vec2 screen) {
    if (!usable()) return;
    auto* rt = entity().get<RectTransform>();
    if (!rt) return;
    Rect r = rt->screenRect();
    if (r.size.x <= 0) return;
    // With the left edge at 100 and width 200, a touch at x 150 gives 0.25; setNormalizedValue
    // clamps touches beyond the edges.
    setNormalizedValue((screen.x - r.min.x) / r.size.x);
}

} // namespace destruct
