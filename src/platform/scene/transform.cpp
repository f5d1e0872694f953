// Transform maths and hierarchy changes.
#include "platform/scene/transform.h"

#include "platform/core/assert.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <algorithm>

namespace destruct {
namespace {
// Stores each entity's pose relative to its parent and works out world values on demand by walking
// up the parent chain. World setters convert into the parent's space and end in the local setters,
// which stamp the transform from this one shared counter, so stamps of different transforms can be
// compared. Changing parents keeps the parent pointer, the parent's child list and the scene's
// root list in step, then has the scene refresh the active state.
uint64_t gStampCounter = 0;
}

// The first stamp handed out is 1, so 0 means the pose was never touched.
void Transform::touch() {
    stamp_ = ++gStampCounter;
}

uint64_t Transform::newestStamp() {
    return gStampCounter;
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    touch();
}
// Normalising on each store keeps rounding errors from building up over repeated rotate calls.
void Transform::setLocalRotation(Quat q) {
    localRotation_ = q.normalized();
    touch();
}
void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    touch();
}

Vec3 Transform::position() const {
    return parent_ ? parent_->transform().transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    return parent_ ? parent_->transform().rotation() * localRotation_ : localRotation_;
}

// Multiplies axis by axis and ignores rotations in between. Under a parent scaled (2, 1, 1), a
// child turned 90 degrees about z reports x as 2, though it is its own y axis that is stretched.
Vec3 Transform::lossyScale() const {
    return parent_ ? destruct::scale(parent_->transform().lossyScale(), localScale_) : localScale_;
}

// Scale, then rotation, then offset, then the same in the parent. With local position 1, scale 2
// and no rotation, a point at 3 goes to 1 + 2 * 3 = 7.
Vec3 Transform::transformPoint(Vec3 p) const {
    Vec3 r = localPosition_ + localRotation_ * destruct::scale(localScale_, p);
    return parent_ ? parent_->transform().transformPoint(r) : r;
}

Vec3 Transform::transformVector(Vec3 v) const {
    const Transform* t = this;
    Vec3 r = v;
    while (t) {
        r = t->localRotation_ * destruct::scale(t->localScale_, r);
        t = t->parent_ ? &t->parent_->transform() : nullptr;
    }
    return r;
}

// Undoes transformPoint in reverse, outermost ancestor first: 7 goes back to (7 - 1) / 2 = 3. An
// axis with zero scale cannot be undone and gives 0 instead of a division by zero.
Vec3 Transform::inverseTransformPoint(Vec3 p) const {
    Vec3 r = parent_ ? parent_->transform().inverseTransformPoint(p) : p;
    Vec3 local = localRotation_.inverse() * (r - localPosition_);
    Vec3 s = localScale_;
    return {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
}

void Transform::setPosition(Vec3 p) {
    setLocalPosition(parent_ ? parent_->transform().inverseTransformPoint(p) : p);
}

// World rotation is parent * local, so the local part is the parent's inverse times q; the order
// of the factors matters.
void Transform::setRotation(Quat q) {
    setLocalRotation(parent_ ? parent_->transform().rotation().inverse() * q : q);
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

// In Self space the step follows the entity's rotation but not its scale, so its length is in
// world units.
void Transform::translate(Vec3 d, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * d : d));
}

// Multiplying on the right turns about the entity's own axes, on the left about the world's.
void Transform::rotate(Vec3 euler, Space space) {
    Quat q = Quat::euler(euler);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotate(Vec3 axis, float degrees, Space space) {
    Quat q = Quat::angleAxis(degrees, axis);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::lookAt(Vec3 p, Vec3 worldUp) {
    setRotation(Quat::lookRotation(p - position(), worldUp));
}

// Leaves the entity in no list, without a new stamp or active refresh; the caller has to finish
// the move. A template's root has neither parent nor scene, so nothing happens.
void Transform::detachFromParent() {
    if (parent_) {
        auto& sib = parent_->transform().children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &owner_), sib.end());
        parent_ = nullptr;
    } else if (Scene* s = owner_.scene()) {
        auto& roots = s->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), &owner_), roots.end());
    }
}

void Transform::setParent(Entity* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent) {
        // A cycle would make the upward loops in root, isChildOf and worldStamp run forever.
        // isChildOf does not count the entity itself, hence the separate test.
        bool own = newParent == &owner_ || newParent->transform().isChildOf(owner_);
        if (!DESTRUCT_ASSERT(!own, "an entity cannot become its own descendant")) return;
        if (!DESTRUCT_ASSERT(newParent->scene() == owner_.scene(), "a parent from another scene")) return;
    }
    // World values are read before detaching, as they depend on the old parent.
    Vec3 p = position();
    Quat q = rotation();
    Vec3 s = lossyScale();
    detachFromParent();
    parent_ = newParent;
    if (newParent)
        newParent->transform().children_.push_back(&owner_);
    else if (Scene* sc = owner_.scene())
        sc->roots_.push_back(&owner_);
    if (worldPositionStays) {
        // A world scale of 6 under a parent scaled 2 becomes 3. Where the parent's scale is 0, the
        // world value is kept as the local one.
        Vec3 ps = newParent ? newParent->transform().lossyScale() : Vec3::one();
        localScale_ = {ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y,
                       ps.z != 0 ? s.z / ps.z : s.z};
        setPosition(p);
        setRotation(q);
    }
    // Needed even when the local pose is kept: no setter has run then, yet the world pose may
    // differ under the new parent.
    touch();
    if (Scene* sc = owner_.scene()) {
        bool parentActive = newParent ? newParent->activeInHierarchy() : true;
        sc->refreshActive(owner_, parentActive);
    }
}

// An entity found in no list, such as a template's root, gives 0, the same as a first sibling.
int Transform::siblingIndex() const {
    const auto& list = parent_ ? parent_->transform().children_
                               : (owner_.scene() ? owner_.scene()->roots() : std::vector<Entity*>{});
    auto it = std::find(list.begin(), list.end(), &owner_);
    return it == list.end() ? 0 : int(it - list.begin());
}

// The index is clamped after the entity is taken out, so it is the final position. In [A, B, C],
// moving A to 2 leaves [B, C] and appends A.
void Transform::setSiblingIndex(int index) {
    std::vector<Entity*>* list =
        parent_ ? &parent_->transform().children_ : (owner_.scene() ? &owner_.scene()->roots_ : nullptr);
    if (!list) return;
    list->erase(std::remove(list->begin(), list->end(), &owner_), list->end());
    index = std::clamp(index, 0, int(list->size()));
    list->insert(list->begin() + index, &owner_);
}

Entity& Transform::root() const {
    Entity* e = &owner_;
    while (e->transform().parent_)
        e = e->transform().parent_;
    return *e;
}

bool Transform::isChildOf(const Entity& ancestor) const {
    for (Entity* p = parent_; p; p = p->transform().parent_)
        if (p == &ancestor) return true;
    return false;
}

// Own stamp 5 and parent stamp 9 give 9; any later change on the chain takes a higher number from
// the shared counter.
uint64_t Transform::worldStamp() const {
    uint64_t s = stamp_;
    for (Entity* p = parent_; p; p = p->transform().parent_)
        s = std::max(s, p->transform().stamp_);
    return s;
}

} // namespace destruct
