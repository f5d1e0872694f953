// SliderReadout: the value beside a slider.
#include "ui/slider_readout.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace destruct {

// Polls the slider late in every frame and writes the result of format into the Text on the same
// entity, followed or replaced by the meaning callback when there is one. The static helpers hold
// no state and can be used on their own.
DESTRUCT_REGISTER_COMPONENT(SliderReadout);

void SliderReadout::visitFields(FieldVisitor& v) {
    v.field("slider", slider);
    v.field("decimals", decimals);
}

void SliderReadout::lateUpdate() {
    Text* t = entity().get<Text>();
    if (!t || !slider) return;
    if (meaning && meaningOnly) {
        t->text = meaning(slider->value());
        return;
    }
    t->text = format(slider->value(), decimals);
    if (meaning) t->text += "  " + meaning(slider->value());
}

std::string SliderReadout::rateText(float rate) {
    if (!(rate > 0) || !std::isfinite(rate)) return "stopped";
    float parts = 1 / rate;
    float whole = std::round(parts);
    // Allows 2% of rounding: 0.33 gives 3.03 parts and reads "1/3", while 0.36 gives 2.78, too far
    // from 3, and reads "0.36x". Rates such as 3 round to 0 parts and fail the first test, giving
    // "3x".
    if (whole >= 1 && std::abs(parts - whole) <= 0.02f * whole)
        return whole == 1 ? "1x" : "1/" + format(whole, 0);
    return format(rate, 2) + "x";
}

std::string SliderReadout::format(float value, int decimals) {
    if (!std::isfinite(value)) return "-";
    // Fits the longest float: a sign, 39 digits, the point, six decimals and the closing zero make
    // 48.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 6), double(value));
    std::string s = buf;
    // Only a number with a point is trimmed, so "200" keeps its zeros. "1.50" becomes "1.5", and
    // "2.00" becomes "2." and then "2".
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    // A small negative value such as -0.001 with two decimals trims down to "-0".
    return s == "-0" ? "0" : s;
}

} // namespace destruct
