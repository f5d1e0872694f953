// EffectBurst: one burst of an effect part's particles.
#include "explosions/effect_burst.h"

#include "platform/render/particle_system.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(EffectBurst);

void EffectBurst::visitFields(FieldVisitor& v) {
    v.field("count", count);
}

void EffectBurst::start() {
    if (auto* particles = entity().get<ParticleSystem>()) particles->emit(count);
}

} // namespace destruct
