// Behaviours of explosion effect templates: ExplosionVisual drops smoke and light parts the settings turn
// off; ExplosionGraphic and DesNoFOV only mark parts of an effect.
#pragma once

#include "platform/scene/component.h"

#include <vector>

namespace destruct {

class ExplosionVisual : public Component {
    DESTRUCT_COMPONENT(ExplosionVisual)
  public:
    std::vector<Ref<Entity>> smokeObj; ///< smoke parts, removed when smoke is off
    std::vector<Ref<Entity>> lightObj; ///< light parts, removed when lights are off

    void visitFields(FieldVisitor& v) override;
    void start() override;
};

/// Marks the visible body of an effect; it does nothing itself.
class ExplosionGraphic : public Component {
    DESTRUCT_COMPONENT(ExplosionGraphic)
};

/// Marks an effect part the camera's field-of-view effects leave alone; it does nothing itself.
class DesNoFOV : public Component {
    DESTRUCT_COMPONENT(DesNoFOV)
};

} // namespace destruct
