// Entity: tags, layers, activation and component attachment.
#include "platform/scene/entity.h"

#include "platform/core/assert.h"
#include "platform/scene/scene.h"

#include <algorithm>

namespace destruct {

Entity::Entity(Scene* scene, Template* owner, int id, std::string name)
    : scene_(scene), template_(owner), id_(id), name_(std::move(name)), transform_(*this) {}

Entity::~Entity() {
    // Components go first, while the entity they point at is still whole.
    components_.clear();
}

void Entity::setTag(const std::string& tag) {
    if (tag == tag_) return;
    // The old tag is copied before the overwrite because the scene needs both values to retag the
    // entity.
    std::string old = tag_;
    tag_ = tag;
    if (scene_) scene_->retag(*this, old);
}

void Entity::setLayer(int layer) {
    layer_ = std::clamp(layer, 0, 31);
}

// Changes only this entity's own flag; the scene works out the hierarchy state from it and the
// parent's state. A root counts as having an active parent, and without a scene only the flag is
// stored.
void Entity::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    if (!scene_) return;
    Entity* p = transform_.parent();
    scene_->refreshActive(*this, p ? p->activeInHierarchy() : true);
}

Component* Entity::addComponent(std::unique_ptr<Component> c) {
    if (!DESTRUCT_ASSERT(c, "adding no component")) return nullptr;
    Component* raw = c.get();
    raw->entity_ = this;
    // Owner and list entry are set before the scene is told, so activation code already finds the
    // component attached.
    components_.push_back(std::move(c));
    if (scene_) scene_->onComponentAdded(*raw);
    return raw;
}

Component* detail::findComponent(Entity& e, bool (*fits)(Component*)) {
    for (auto& c : e.components())
        if (fits(c.get())) return c.get();
    return nullptr;
}

Entity* Entity::find(const std::string& path) {
    if (path.empty()) return this;
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    // Same-named siblings are tried in turn: for "A/B", a first A without a B falls through to the
    // next A.
    for (Entity* ch : transform_.children())
        if (ch->name() == head)
            if (Entity* e = ch->find(rest)) return e;
    return nullptr;
}

// Includes the root's own name, whereas find() starts at the children.
std::string Entity::path() const {
    std::string p = name_;
    for (Entity* e = transform_.parent(); e; e = e->transform().parent())
        p = e->name() + "/" + p;
    return p;
}

} // namespace destruct
