// SpeedReadout: the game's speed at the top of the screen, in words a player reads ("Slow motion 1/11").
#pragma once

#include "platform/scene/component.h"
#include "platform/ui/text.h"

#include <string>

namespace destruct {

/// Every frame writes what the clock's time scale means into `caption` ("Paused", "Slow motion", "Full
/// speed", "Fast") and the rate into `value` ("1/11", "2.25x"; empty at full speed or paused).
class SpeedReadout : public Component {
    DESTRUCT_COMPONENT(SpeedReadout)
  public:
    Ref<Text> caption;
    Ref<Text> value;

    void visitFields(FieldVisitor& v) override;
    void start() override { lateUpdate(); }
    void lateUpdate() override;

    /// The caption for a time scale.
    static std::string captionFor(float timeScale);
    /// The rate for a time scale, or empty where the caption says it all.
    static std::string valueFor(float timeScale);

  private:
    std::string shownCaption_; // the English last written; the shown text may be its translation
};

} // namespace destruct
