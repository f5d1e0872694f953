// ExplosionVisual: trims an effect to the smoke and light switches when it starts.
#include "explosions/explosion_visual.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "settings/scenesettings.h"

namespace destruct {

// Registers three effect components, of which only ExplosionVisual acts: at start it reads the
// settings and has removeAll destroy the listed parts for each switch that is off.
DESTRUCT_REGISTER_COMPONENT(ExplosionVisual);
DESTRUCT_REGISTER_COMPONENT(ExplosionGraphic);
DESTRUCT_REGISTER_COMPONENT(DesNoFOV);

namespace {
void removeAll(Scene& scene, const std::vector<Ref<Entity>>& parts) {
    // An entry whose entity is already gone yields null and is skipped.
    for (const Ref<Entity>& part : parts)
        if (Entity* e = part.get()) scene.destroy(e);
}
} // namespace

void ExplosionVisual::visitFields(FieldVisitor& v) {
    v.field("smokeObj", smokeObj);
    v.field("lightObj", lightObj);
}

void ExplosionVisual::start() {
    const scenesettings* ss = scenesettings::SS.get();
    // Without a settings instance both lists are left in place.
    if (!ss) return;
    if (!ss->Smoke) removeAll(*scene(), smokeObj);
    if (!ss->Light) removeAll(*scene(), lightObj);
}

} // namespace destruct
