// EffectBurst: a part of an explosion effect that throws its particles out all at once when it appears.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

/// On a particle part of an effect template (the fireball, sparks, dust): emits `count` particles in one
/// burst at its start step, after the charge has scaled the effect to its power and radius, so every
/// explosion shows them at its own size.
class EffectBurst : public Component {
    DESTRUCT_COMPONENT(EffectBurst)
  public:
    int count = 10;

    void visitFields(FieldVisitor& v) override;
    void start() override;
};

} // namespace destruct
