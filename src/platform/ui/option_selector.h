// OptionSelector: a horizontal selector stepping through options with left and right arrows.
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

#include <string>
#include <vector>

namespace destruct {

class OptionSelector : public Selectable {
    DESTRUCT_COMPONENT(OptionSelector)
  public:
    UiEvent<int> onValueChanged;

    std::vector<std::string> options;
    /// Stepping past either end wraps around instead of stopping.
    bool wrap = true;

    void visitFields(FieldVisitor& v) override;
    void awake() override { index_ = constrain(index_); }

    /// The shown option's index; 0 when there are none.
    int index() const { return index_; }
    /// Clamps into the options; raises onValueChanged only on a change.
    void setIndex(int i);
    void setIndexWithoutNotify(int i) { index_ = constrain(i); }
    /// The shown option's text, empty when there are none.
    std::string current() const;

    /// The player's arrows (ignored unless usable).
    void next() { step(+1); }
    void previous() { step(-1); }
    void press() override { next(); }
    /// A tap on the left half steps back, on the right half forward.
    void pressAt(Vec2 screen) override;

  private:
    int constrain(int i) const;
    void step(int by);

    int index_ = 0;
};

} // namespace destruct
