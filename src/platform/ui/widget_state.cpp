// Widget state to JSON, one shape per widget type.
#include "platform/ui/internal/widget_state.h"

#include "platform/scene/entity.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/option_selector.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace destruct {

using ojson = nlohmann::ordered_json;

namespace {

// Components go out in the order red, green, blue, alpha.
ojson colorJson(Color c) {
    return ojson::array({c.r, c.g, c.b, c.a});
}

// Adds the type-specific keys to an object that already holds the common ones. A selectable that
// matches no cast adds nothing, so its state stays at type, active and interactable.
void selectableState(Selectable& s, ojson& j) {
    if (auto* b = dynamic_cast<Button*>(&s)) {
        // The label key is left out when no Text is found, so readers must not expect it on every
        // button.
        if (auto* label = b->entity().getInChildren<Text>()) j["label"] = label->text;
    } else if (auto* t = dynamic_cast<Toggle*>(&s)) {
        j["isOn"] = t->isOn();
    } else if (auto* sl = dynamic_cast<Slider*>(&s)) {
        j["value"] = sl->value();
        j["minValue"] = sl->minValue();
        j["maxValue"] = sl->maxValue();
        j["wholeNumbers"] = sl->wholeNumbers();
    } else if (auto* d = dynamic_cast<Dropdown*>(&s)) {
        j["value"] = d->value();
        j["options"] = d->options();
        j["expanded"] = d->isExpanded();
    } else if (auto* f = dynamic_cast<InputField*>(&s)) {
        // A password field shows asterisks instead of its content: "abc" is reported as "***".
        j["text"] = f->password ? std::string(f->text().size(), '*') : f->text();
        j["focused"] = f->isFocused();
    } else if (auto* o = dynamic_cast<OptionSelector*>(&s)) {
        j["index"] = o->index();
        j["options"] = o->options;
    }
}

} // namespace

// The first matching component decides the shape, so the order matters: an entity with both a
// Selectable and an Image is reported as the selectable, and RectTransform counts only when
// nothing more specific is there. The ordered JSON type keeps keys as inserted, with type first.
ojson widgetState(Entity& e) {
    ojson j;
    if (auto* s = e.get<Selectable>()) {
        j["type"] = s->typeName();
        j["active"] = e.activeInHierarchy();
        j["interactable"] = s->interactable;
        selectableState(*s, j);
    } else if (auto* t = e.get<Text>()) {
        j["type"] = "Text";
        j["active"] = e.activeInHierarchy();
        j["text"] = t->text;
        j["color"] = colorJson(t->color);
        j["fontStyle"] = t->fontStyle == FontStyle::Bold ? "bold" : "normal";
        j["fontSize"] = t->fontSize;
    } else if (auto* i = e.get<Image>()) {
        j["type"] = "Image";
        j["active"] = e.activeInHierarchy();
        j["color"] = colorJson(i->color);
        j["sprite"] = i->sprite;
    } else if (e.get<RectTransform>()) {
        j["type"] = "RectTransform";
        j["active"] = e.activeInHierarchy();
    } else {
        // Null marks an entity that is no widget; cmdWidget turns it into an error.
        return nullptr;
    }
    // Added to whichever shape was chosen above, as left x, min y, width and height in screen
    // space.
    if (auto* r = e.get<RectTransform>()) {
        Rect sr = r->screenRect();
        j["rect"] = ojson::array({sr.min.x, sr.min.y, sr.size.x, sr.size.y});
    }
    return j;
}

} // namespace destruct
