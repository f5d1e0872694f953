// Tutorial: shows one step at a time and remembers the step shown last under its name.
#pragma once

#include "platform/scene/component.h"

#include <string>
#include <vector>

namespace destruct {

/// The stored value (`tutorialName` + "Tut", -1 when absent) is the step shown last; activation shows the
/// one after it, and a tutorial stored at its last step or beyond removes itself.
class Tutorial : public Component {
    DESTRUCT_COMPONENT(Tutorial)
  public:
    std::string tutorialName;       ///< prefix of the stored step's key
    std::vector<Ref<Entity>> steps; ///< one entity a step
    Ref<Entity> backButton;         ///< shown only by PreviusStep, when there is a step to go back to
    int curStep = 0;                ///< the step shown

    void visitFields(FieldVisitor& v) override;
    void awake() override;

    void NextStep();
    void PreviusStep();
    /// Removes the tutorial; the stored step is left as it is.
    void FinishTutorial();
    /// Hides every step, then shows `curStep` if it is one.
    void UpdateStep();

  private:
    int stepCount() const { return int(steps.size()); }
    void store();
    void showOrFinish();
};

} // namespace destruct
