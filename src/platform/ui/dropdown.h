// Dropdown: a choice among text options shown as an openable list, raising onValueChanged on change.
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

#include <string>
#include <vector>

namespace destruct {

class Dropdown : public Selectable {
    DESTRUCT_COMPONENT(Dropdown)
  public:
    UiEvent<int> onValueChanged;

    void visitFields(FieldVisitor& v) override;
    void awake() override { value_ = constrain(value_); }
    /// A list cannot stay open on a hidden widget.
    void onDisable() override { expanded_ = false; }

    const std::vector<std::string>& options() const { return options_; }
    /// Replacing the options keeps the value if it is still in range, else moves it (without the event).
    void setOptions(std::vector<std::string> options);
    void addOptions(const std::vector<std::string>& options);
    void clearOptions();

    /// Index of the chosen option; 0 when there are none.
    int value() const { return value_; }
    /// Clamps into the options; raises onValueChanged only on a change.
    void setValue(int v);
    void setValueWithoutNotify(int v) { value_ = constrain(v); }
    /// The chosen option's text, empty when there are none.
    std::string captionText() const;

    bool isExpanded() const { return expanded_; }
    /// Opens the list of options (the renderer draws it).
    void Show() { expanded_ = true; }
    /// Closes the open list, if any; the value stays.
    void Hide() { expanded_ = false; }
    /// The player's tap on the closed widget opens the list; on the open one closes it.
    void press() override {
        if (usable()) expanded_ = !expanded_;
    }
    /// The player picks option i in the list: sets the value (event on change) and closes the list.
    /// False when i is not an option or the widget is not usable.
    bool select(int i);

  private:
    int constrain(int v) const;

    std::vector<std::string> options_;
    int value_ = 0;
    bool expanded_ = false;
};

} // namespace destruct
