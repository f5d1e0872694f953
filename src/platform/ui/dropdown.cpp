// Dropdown options, value and list state.
#include "platform/ui/dropdown.h"

#include "platform/scene/component_registry.h"

namespace destruct {

// Keeps a list of strings and an index into it. A player's pick goes through select to setValue,
// which clamps the index and stays silent when it is unchanged. Replacing or clearing the list
// moves the index without the event.
DESTRUCT_REGISTER_COMPONENT(Dropdown);

void Dropdown::visitFields(FieldVisitor& v) {
    Selectable::visitFields(v);
    v.field("options", options_);
    v.field("value", value_);
}

int Dropdown::constrain(int v) const {
    if (options_.empty() || v < 0) return 0;
    int last = int(options_.size()) - 1;
    return v > last ? last : v;
}

void Dropdown::setOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    value_ = constrain(value_);
}

void Dropdown::addOptions(const std::vector<std::string>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
}

void Dropdown::clearOptions() {
    options_.clear();
    value_ = 0;
}

void Dropdown::setValue(int v) {
    int next = constrain(v);
    if (next == value_) return;
    value_ = next;
    onValueChanged.invoke(value_);
}

std::string Dropdown::captionText() const {
    return options_.empty() ? std::string() : options_[size_t(constrain(value_))];
}

bool Dropdown::select(int i) {
    if (!usable() || i < 0 || i >= int(options_.size())) return false;
    // The list closes before setValue runs, so a listener already sees it closed, and picking the
    // current option closes it too.
    expanded_ = false;
    setValue(i);
    return true;
}

} // namespace destruct
