// Placable: the overlap test of the editor's preview, and its tint over several parts.
#include "builder/placable.h"

#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

namespace destruct {

// Decides whether the editor's preview may be placed and tints it to match. Trigger callbacks
// switch canbuild, and a routine begun in start() sets it back once overlap reports have stopped.
// CanBuild adds the height limit and joins the answers of the parts, and RefreshChilds picks the
// material from that result.
DESTRUCT_REGISTER_COMPONENT(Placable);

namespace {
constexpr double kCheckEvery = 0.15; // real seconds
constexpr float kQuietFor = 0.1f;    // game seconds without an overlap report
} // namespace

void Placable::visitFields(FieldVisitor& v) {
    v.field("childs", childs);
    v.field("canbuild", canbuild);
    v.field("lastcheck", lastcheck);
    v.field("SMR", SMR);
}

void Placable::start() {
    if (childs.empty()) {
        // A touch smaller than the block, so that neighbours flush against it do not count as overlaps.
        if (entity().get<MeshCollider>()) {
            // Scaling the transform shrinks the whole entity, while the box branch shrinks only
            // the collider: a box side of 2 becomes 1.9.
            transform().setLocalScale(transform().localScale() * 0.97f);
        } else if (auto* box = entity().get<BoxCollider>()) {
            box->size = box->size * 0.95f;
        }
    }
    startRoutine(checkRoutine());
}

Routine Placable::checkRoutine() {
    for (;;) {
        co_await waitRealSeconds(kCheckEvery);
        // Recovers the flag without needing an exit report. With the last report at 10.00, a check
        // at 10.08 changes nothing and one at 10.23 makes the preview placeable.
        if (clock().time >= lastcheck + kQuietFor) canbuild = true;
    }
}

bool Placable::counts(const Collider& other) {
    const std::string& tag = other.entity().tag();
    return tag != "Finish" && tag != "Build";
}

void Placable::onTriggerEnter(Collider& other) {
    if (counts(other)) canbuild = false;
}

void Placable::onTriggerStay(Collider& other) {
    if (!counts(other)) return;
    canbuild = false;
    lastcheck = static_cast<float>(clock().time);
}

void Placable::onTriggerExit(Collider& other) {
    // With two overlaps, leaving one sets the flag until the next stay report of the other clears
    // it again.
    if (counts(other)) canbuild = true;
}

// A preview with parts ignores its own height and flag: each part that is set must pass, and empty
// references are skipped. A height of exactly 10 passes.
bool Placable::CanBuild() const {
    if (childs.empty()) {
        if (transform().position().y < kPlacementHeight) return false;
        return canbuild;
    }
    for (const Ref<Placable>& c : childs)
        if (c && !c->CanBuild()) return false;
    return true;
}

void Placable::RefreshChilds(const std::shared_ptr<Material>& mat0, const std::shared_ptr<Material>& mat1) {
    const std::shared_ptr<Material>& m = CanBuild() ? mat0 : mat1;
    if (SMR) {
        SMR->setSharedMaterial(m);
        return;
    }
    for (const Ref<Placable>& c : childs)
        if (c)
            if (auto* r = c->entity().get<MeshRenderer>()) r->setSharedMaterial(m);
}

void Placable::SetMaterial(const std::shared_ptr<Material>& mat) {
    if (SMR) {
        SMR->setSharedMaterial(mat);
        return;
    }
    if (childs.empty())
        if (auto* r = entity().get<MeshRenderer>()) r->setSharedMaterial(mat);
    for (const Ref<Placable>& c : childs)
        if (c)
            if (auto* r = c->entity().get<MeshRenderer>()) r->setSharedMaterial(mat);
}

} // namespace destruct
