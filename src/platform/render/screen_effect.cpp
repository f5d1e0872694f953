// ScreenEffect fields and registration with the scene's render world.
#include "platform/render/screen_effect.h"

#include "platform/core/log.h"
#include "platform/render/render_world.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace destruct {

// Ties a screen effect to its component's life: enabling adds it to the scene's RenderWorld and
// disabling takes it out. The effect is kept as text and translated on each kind() call, so a
// changed name counts from the next call.
DESTRUCT_REGISTER_COMPONENT(ScreenEffect);

void ScreenEffect::visitFields(FieldVisitor& v) {
    v.field("effect", effect);
    v.field("intensity", intensity);
}

void ScreenEffect::awake() {
    ScreenEffectKind k;
    // Only warns: the component can still be enabled and registered.
    if (!kind(k))
        log::warn(entity().path() + ": ScreenEffect.effect \"" + effect + "\" is unknown; not drawn");
}

void ScreenEffect::onEnable() {
    if (Scene* s = scene()) s->system<RenderWorld>().addEffect(this);
}

void ScreenEffect::onDisable() {
    if (Scene* s = scene())
        if (auto* world = s->findSystem<RenderWorld>()) world->removeEffect(this);
}

// Matching is case-sensitive, and `out` is left untouched on false.
bool ScreenEffect::kind(ScreenEffectKind& out) const {
    if (effect == "ambientOcclusion")
        out = ScreenEffectKind::AmbientOcclusion;
    else if (effect == "vignette")
        out = ScreenEffectKind::Vignette;
    else if (effect == "blur")
        out = ScreenEffectKind::Blur;
    else
        return false;
    return true;
}

} // namespace destruct
