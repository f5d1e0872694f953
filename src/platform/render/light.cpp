// Light fields and registration with the scene's render world.
#include "platform/render/light.h"

#include "platform/render/render_world.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(Light);

void Light::visitFields(FieldVisitor& v) {
    // "type" names the component in templates, so the designer field goes by "lightType".
    v.field("lightType", type);
    v.field("color", color);
    v.field("intensity", intensity);
    v.field("range", range);
    v.field("shadows", shadows);
}

void Light::onEnable() {
    if (Scene* s = scene()) s->system<RenderWorld>().addLight(this);
}

void Light::onDisable() {
    if (Scene* s = scene())
        if (auto* world = s->findSystem<RenderWorld>()) world->removeLight(this);
}

} // namespace destruct
