// MeshRenderer: shared and per-object materials, and registration with the scene's render world.
#include "platform/render/mesh_renderer.h"

#include "platform/render/material_library.h"
#include "platform/render/render_world.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"

namespace destruct {

// Binds a renderer to a material by name and lists it in the scene's RenderWorld while enabled.
// Materials resolve lazily: sharedMaterial() looks one up when nothing is bound or the name has
// changed, and material() swaps in a private copy.
DESTRUCT_REGISTER_COMPONENT(MeshRenderer);

void MeshRenderer::visitFields(FieldVisitor& v) {
    v.field("material", materialName);
    v.field("castShadows", castShadows);
    v.field("receiveShadows", receiveShadows);
}

void MeshRenderer::onEnable() {
    if (Scene* s = scene()) s->system<RenderWorld>().renderers.add(this);
}

void MeshRenderer::onDisable() {
    if (Scene* s = scene())
        if (auto* world = s->findSystem<RenderWorld>()) world->renderers.remove(this);
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
    // A changed name (template clone, console `set`) rebinds to the library's material of that name.
    if (!shared_ || boundName_ != materialName) {
        shared_ = MaterialLibrary::global().findOrDefault(materialName);
        boundName_ = materialName;
    }
    return shared_;
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
    shared_ = m ? std::move(m) : MaterialLibrary::global().findOrDefault("Default");
    // Both names move together, or the next sharedMaterial() would see a change and look up the
    // library. A private "Stone (Instance)" isn't added there, so it could be lost to "Default".
    materialName = boundName_ = shared_->name;
}

std::shared_ptr<Material> MeshRenderer::material() {
    auto current = sharedMaterial();
    // After a rebind to another material the old copy no longer matches, and a fresh one is made.
    if (own_ && current == own_) return own_;
    own_ = std::make_shared<Material>(*current);
    own_->name = current->name + " (Instance)";
    setSharedMaterial(own_);
    return own_;
}

} // namespace destruct
