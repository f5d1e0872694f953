// PlayerController: hides the first-start hint once the player has dismissed it.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

class PlayerController : public Component {
    DESTRUCT_COMPONENT(PlayerController)
  public:
    Ref<Entity> tutor; ///< the first-start hint

    void visitFields(FieldVisitor& v) override { v.field("tutor", tutor); }
    /// Hides `tutor` when "Tut" reads 1.
    void awake() override;
    /// Remembers that the hint was dismissed ("Tut" = 1).
    void TutorEnd();
};

} // namespace destruct
