// SpeedReadout: the time scale as words and a rate.
#include "ui/speed_readout.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"
#include "ui/slider_readout.h"

#include <cmath>

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(SpeedReadout);

namespace {
// Within this of 1 the clock counts as running at full speed (an ease ends exactly there).
constexpr float kFullSpeedSlack = 0.005f;
} // namespace

void SpeedReadout::visitFields(FieldVisitor& v) {
    v.field("caption", caption);
    v.field("value", value);
}

std::string SpeedReadout::captionFor(float timeScale) {
    if (!(timeScale > 0)) return "Paused";
    if (std::abs(timeScale - 1) <= kFullSpeedSlack) return "Full speed";
    return timeScale < 1 ? "Slow motion" : "Fast";
}

std::string SpeedReadout::valueFor(float timeScale) {
    if (!(timeScale > 0) || std::abs(timeScale - 1) <= kFullSpeedSlack) return "";
    return SliderReadout::rateText(timeScale);
}

void SpeedReadout::lateUpdate() {
    float scale = scene()->clock().timeScale;
    // Written only on a change, so the language manager looks a caption up once, not every frame.
    std::string c = captionFor(scale), v = valueFor(scale);
    if (Text* t = caption.get(); t && (c != shownCaption_ || t->text.empty())) t->text = c;
    if (Text* t = value.get(); t && t->text != v) t->text = v;
    shownCaption_ = c;
}

} // namespace destruct
