// Offer: what happens to each kind of object that leaves the world.
#include "destruction/offer.h"

#include "destruction/debrie_set.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <cstring>

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(Offer);

namespace {

// Editor previews carry the builder's placement behaviour; the bounds only need to know it is there.
bool hasComponentNamed(const Entity& e, const char* typeName) {
    for (auto& c : e.components())
        if (!c->destroying() && std::strcmp(c->typeName(), typeName) == 0) return true;
    return false;
}

// A limb goes with the entity that hangs directly under the "Explosion"-tagged spawn that made it.
Entity* limbOwner(Entity& limb) {
    for (Entity* e = &limb; e; e = e->transform().parent()) {
        Entity* parent = e->transform().parent();
        if (!parent) return nullptr;
        if (parent->tag() == "Explosion") return e;
    }
    return nullptr;
}

} // namespace

void Offer::onTriggerEnter(Collider& other) {
    Entity& e = other.entity();
    if (e.tag() == "Player") {
        e.transform().setPosition(kPlayerReturn);
        return;
    }
    if (auto* fragment = e.get<DebrieSet>()) {
        fragment->Dimolished(true, 1);
        return;
    }
    if (e.get<CharacterJoint>()) {
        if (Entity* owner = limbOwner(e)) scene()->destroy(owner);
        return;
    }
    if (hasComponentNamed(e, "Placable")) return;
    if (Entity* first = e.transform().child(0); first && first->get<CharacterJoint>()) return;
    scene()->destroy(&e);
}

} // namespace destruct
