// OptionSelector stepping and its change event.
#include "platform/ui/option_selector.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/ui/rect_transform.h"

namespace destruct {

// Steps an index through a list of strings. Taps and arrows end in step, which hands the new index
// to setIndex for clamping and the change event. The list is a public field that can shrink at any
// time, so current and step clamp the index again before using it.
DESTRUCT_REGISTER_COMPONENT(OptionSelector);

void OptionSelector::visitFields(FieldVisitor& v) {
    Selectable::visitFields(v);
    v.field("options", options);
    v.field("wrap", wrap);
    v.field("index", index_);
}

int OptionSelector::constrain(int i) const {
    if (options.empty() || i < 0) return 0;
    int last = int(options.size()) - 1;
    return i > last ? last : i;
}

void OptionSelector::setIndex(int i) {
    int next = constrain(i);
    if (next == index_) return;
    index_ = next;
    onValueChanged.invoke(index_);
}

std::string OptionSelector::current() const {
    return options.empty() ? std::string() : options[size_t(constrain(index_))];
}

void OptionSelector::step(int by) {
    if (!usable() || options.empty()) return;
    int n = int(options.size());
    int i = constrain(index_) + by;
    // Adding n undoes a negative remainder: with 3 options, stepping back from 0 gives -1 % 3 =
    // -1, then 2, the last option.
    if (wrap) i = (i % n + n) % n;
    setIndex(i);
}

void OptionSelector::pressAt(Vec2 screen) {
    auto* rt = entity().get<RectTransform>();
    if (rt && screen.x < rt->screenRect().center().x)
        previous();
    else
        next();
}

} // namespace destruct
