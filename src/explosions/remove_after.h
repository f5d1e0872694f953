// RemoveAfter: removes its entity a set number of game seconds after its first frame.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

/// Lifetime of sounds, smoke left behind and effects: the entity goes `seconds` of game time after the
/// component's start step (at once when `seconds` is 0 or less).
class RemoveAfter : public Component {
    DESTRUCT_COMPONENT(RemoveAfter)
  public:
    float seconds = 1;

    void visitFields(FieldVisitor& v) override;
    void start() override;

    /// Attaches a RemoveAfter of `seconds` to `e`.
    static void schedule(Entity& e, float seconds);

  private:
    Routine removeLater();
};

} // namespace destruct
