// Builder: the aim ray, preview tracking and tint, the two block placement rules, placing, deleting, turning.
#include "builder/builder.h"

#include "builder/buildpref.h"
#include "builder/infoedit.h"
#include "builder/placable.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/ui/screen.h"
#include "platform/ui/text.h"

#include <cmath>
#include <utility>

namespace destruct {

namespace {

/// To the nearest whole number, ties to the even one (the default rounding mode).
float roundEven(float v) {
    // A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, where std::lround would
    // give 3 and 4.
    return std::nearbyint(v);
}

// Null counts as not tagged, so aimedObject can pass a grandparent that may not exist.
bool taggedEditorObject(const Entity* e) {
    return e && (e->tag() == "wall" || e->tag() == "cwall");
}

} // namespace

void Builder::AimAt(float x, float y, float z, float nx, float ny, float nz) {
    Vec3 n{nx, ny, nz};
    float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A normal of almost no length cannot be scaled to 1 and is replaced by straight up. For the
    // point (0, 10, 0) with normal (0, 2, 0) the ray starts at (0, 12, 0) and points down.
    n = len > 1e-6f ? n * (1.0f / len) : Vec3{0, 1, 0};
    // Look at the point from a little way out along its normal, so the ray meets that surface there.
    aimOverride_ = AimRay{Vec3{x, y, z} + n * 2.0f, n * -1.0f};
}

// The override from AimAt comes first, then the camera, whose forward direction gives way to the
// pointer if there is one. The result is empty both when there is nothing to aim with and when the
// ray meets nothing within kRayLength.
std::optional<RaycastHit> Builder::castAim() const {
    Vec3 origin, direction;
    if (aimOverride_) {
        origin = aimOverride_->origin;
        direction = aimOverride_->direction;
    } else if (cam) {
        origin = cam->transform().position();
        direction = cam->transform().forward();
        // On a desktop the block goes where the mouse points; a touch screen aims with the crosshair.
        if (std::optional<Vec2> p = Input::of(*scene()).pointer())
            direction =
                cam->viewportPointToDirection(p->x / float(Screen::width()), p->y / float(Screen::height()));
    } else {
        return std::nullopt;
    }
    return scene()->system<PhysicsWorld>().raycast(origin, direction, kRayLength);
}

Vec3 Builder::ObjectPosition(const RaycastHit& hit) const {
    if (blockPlacing) return smartBuilder ? SmartPosition(hit) : SimplePosition(hit);
    // An item index outside the catalogue adds no height instead of reading past the end of items.
    float height = curType >= 0 && curType < static_cast<int>(items.size()) ? items[curType].height : 0;
    return hit.point + Vec3{0, height, 0};
}

Vec3 Builder::SmartPosition(const RaycastHit& hit) const {
    if (curType < 0 || curType >= static_cast<int>(block.size()) || !hit.entity) return {};
    const BuildObject& b = block[static_cast<size_t>(curType)];
    if (hit.entity->tag() == "Build") {
        // A snap face carries its target as its first child, so the new block goes exactly there
        // without any rounding.
        Entity* snap = hit.entity->transform().child(0);
        return snap ? snap->transform().position() : Vec3{};
    }
    if (hit.entity->tag() != "Finish") return {}; // below the placement height: invalid, never placed
    const float s = b.edit_prefab ? b.edit_prefab.get()->root().transform().localScale().y : 1.0f;
    // A cell is twice the offset wide. With offsetX 1 the cell is 2, and a hit at x 5.2 gives 2.6
    // cells, rounded to 3, so the block stands at x 6.
    const float cx = 2 * b.offsetX, cz = 2 * b.offsetZ;
    const Vec3 p = hit.point;
    float kx = roundEven(p.x / cx), kz = roundEven(p.z / cz);
    // A block lying flat is raised by half its height before rounding: with a height of 2, a hit
    // at y 10 gives 11.
    float y = uperrt ? roundEven(p.y) + b.YnormalOffset : roundEven(p.y + s / 2);
    float fx = kx, fz = kz;
    if (uperrt) {
        // The shift is divided by the cell width because the return line multiplies by it again,
        // so the block moves by exactly rotoffsetX.
        fx = kx + b.rotoffsetX / cx;
    } else if (sidrt) {
        fx = kx + b.rotoffsetX / cx;
        fz = kz + b.rotoffsetZ / cz;
    }
    return {cx * fx, y, cz * fz};
}

Vec3 Builder::SimplePosition(const RaycastHit& hit) const {
    if (curType < 0 || curType >= static_cast<int>(block.size())) return {};
    const BuildObject& b = block[static_cast<size_t>(curType)];
    const float s = b.edit_prefab ? b.edit_prefab.get()->root().transform().localScale().y : 1.0f;
    // The cell size of this rule comes from YnormalOffset and is the same along x and z, unlike
    // SmartPosition, where each axis has its own.
    const float c = 5 * b.YnormalOffset;
    Vec3 p = hit.point;
    const Vec3 n = hit.normal;
    const bool onFloor = hit.entity && hit.entity->tag() == "Finish";
    // The hit point is pushed out along the normal so that rounding picks the cell beside the face
    // that was hit. With YnormalOffset 1 and offsetX 0.2, a hit at x 2 on a face looking along +x
    // moves to 4, which rounds to cell 1 and x 5; without the push it would be cell 0. Upright
    // blocks aimed at anything but the floor skip it.
    if (!(uperrt && !onFloor)) {
        p.x += n.x * b.offsetX * 10;
        p.z += n.z * b.offsetZ * 10;
        p.y += n.y * b.YnormalOffset * 2;
    }
    float kx = roundEven(p.x / c), kz = roundEven(p.z / c);
    // The extra offset is added in cells after rounding, so it can move the block off the grid by
    // a fraction of a cell.
    float fx = kx + extraOffsetX / (17 * b.offsetX);
    float fz = kz + extraOffsetZ / (17 * b.offsetZ);
    float y;
    if (uperrt) {
        y = roundEven(p.y) + b.YnormalOffset * 0.25f;
        fx += b.offsetX;
    } else {
        y = roundEven(p.y + s / 2) + extraOffsetY / (17 * b.YnormalOffset);
    }
    if (uperrt) {
        fx += (b.rotoffsetX / c) * -1.5f;
    } else if (sidrt) {
        fx += b.rotoffsetX / c;
        fz += b.rotoffsetZ / c;
    }
    // The floor for y depends on the orientation: with YnormalOffset 1 it is 11 upright, 10 on the
    // side or turned in a circle, and 15 otherwise. Lower results are raised to it.
    float lowest = uperrt ? b.YnormalOffset + 10 : (sidrt || cicrot) ? 10.0f : 10 + 5 * b.YnormalOffset;
    if (y < lowest) y = lowest;
    return {c * fx, y, c * fz};
}

Vec3 Builder::previewPosition() const {
    return demoPlace ? demoPlace->transform().position() : Vec3{};
}

void Builder::movePreview() {
    if (!demoPlace) return;
    HitInfo = castAim();
    // With no hit the preview stays where it was and is tinted as if at height 11; with a hit its
    // own y decides.
    float h = 11;
    if (HitInfo) {
        Vec3 p = ObjectPosition(*HitInfo);
        demoPlace->transform().setPositionAndRotation(p, objsRot);
        h = p.y;
    }
    tintPreview(h);
}

// demoPlace is used without a check, so movePreview tests it first. demoMat must hold two
// materials, the first for a place that can be built on and the second for one that cannot.
void Builder::tintPreview(float height) {
    auto* placable = demoPlace->get<Placable>();
    if (auto* r = demoPlace->get<MeshRenderer>()) {
        bool ok = height > kPlacementHeight && (!placable || placable->CanBuild());
        r->setSharedMaterial(demoMat[ok ? 0 : 1]);
    } else if (placable) {
        placable->RefreshChilds(demoMat[0], demoMat[1]);
    }
}

// The first reason found is the one shown, and an empty string means that placing may go ahead.
// The tests of demoPlace and curType come before the ray because ObjectPosition and SpawnBox
// depend on them.
std::string Builder::placeRefusal() const {
    if (isLoading) return "Still loading";
    // With a limit of 100, the hundredth object is still accepted at a count of 99 and the next is
    // refused at 100.
    if (objCounter + 1 > objLimit) return "Object limit reached";
    if (!demoPlace) return "Nothing chosen";
    const int count = static_cast<int>(blockPlacing ? block.size() : items.size());
    if (curType < 0 || curType >= count) return "Nothing chosen";
    auto hit = castAim();
    if (!hit) return "Point at the build plate";
    if (ObjectPosition(*hit).y < kPlacementHeight) return "Too low: point at the plate or a block";
    // This test has to stay last and its text unchanged: FillArea compares the reason with this
    // exact wording and carries on despite it, and a test placed after it would be hidden from
    // FillArea.
    if (auto* placable = demoPlace->get<Placable>(); placable && !placable->CanBuild())
        return "Overlaps a placed object";
    return {};
}

void Builder::refusePlacement(const std::string& why) {
    placeNote = why;
    if (isLoading) return; // the loader already says what is going on
    setStatus(why, false);
    showLoader(true);
    startRoutine(hideNoteLater(why));
}

// The text is taken by value because the routine outlives the call that started it. Comparing it
// with the label after the wait keeps an old timer from hiding a different note that has been
// shown since.
Routine Builder::hideNoteLater(std::string why) {
    co_await waitRealSeconds(1.5);
    if (loaderT && loaderT->text == why && !isLoading) showLoader(false);
}

void Builder::SpawnBox() {
    // A click that cannot place says why, in the status box, instead of doing nothing.
    if (std::string why = placeRefusal(); !why.empty()) return refusePlacement(why);
    const bool isItem = !blockPlacing;
    // The index needs no check of its own here, since placeRefusal has already turned down a
    // curType outside the catalogue in use.
    const Template* t = isItem ? items[curType].editor_prefab.get() : block[curType].edit_prefab.get();
    if (!t) return refusePlacement("Nothing chosen");
    placeNote.clear();
    saved = false;
    // The object takes the place the preview has now and not that of a new ray, so it lands where
    // the preview is seen.
    Entity* e = scene()->instantiate(*t, demoPlace->transform().position(), objsRot);
    ++objCounter;
    showCounter();
    // Only blocks take the chosen material: an item keeps its template's look, as it does when reloaded.
    if (auto* r = blockPlacing ? e->get<MeshRenderer>() : nullptr)
        if (auto mat = blockMaterial(curMat)) r->setSharedMaterial(mat);
    auto* pref = e->get<Buildpref>();
    if (!pref) pref = e->add<Buildpref>();
    pref->isBlock = blockPlacing;
    pref->type = curType;
    pref->mat = curMat;
    EditStep step;
    // recordOf reads the Buildpref, so the type, material and block flag must be filled in before
    // this line.
    step.added.push_back({recordOf(*e), historyNumber(*e)});
    pushStep(std::move(step));
}

Entity* Builder::aimedObject() const {
    auto hit = castAim();
    if (!hit || !hit->entity) return nullptr;
    if (taggedEditorObject(hit->entity)) return hit->entity;
    if (hit->entity->tag() != "Build") return nullptr;
    // A snap face: its block is two levels up.
    Entity* parent = hit->entity->transform().parent();
    Entity* grand = parent ? parent->transform().parent() : nullptr;
    return taggedEditorObject(grand) ? grand : nullptr;
}

// Without a placed object under the aim, the cell is that of the preview, or the origin when there
// is no preview either.
Vec3 Builder::aimedCell() const {
    Entity* e = aimedObject();
    return e ? e->transform().position() : previewPosition();
}

void Builder::DeleteBox() {
    if (isLoading) return;
    Entity* target = aimedObject();
    // An object already being destroyed is ignored, so a second call cannot lower the counter
    // twice for it.
    if (!target || target->destroying()) return;
    EditStep step;
    // The record has to be taken before destroy, while the components can still be read. An object
    // without a Buildpref cannot be described by a record, so it is deleted without an undo step.
    if (target->get<Buildpref>()) step.removed.push_back({recordOf(*target), historyNumber(*target)});
    scene()->destroy(target);
    --objCounter;
    showCounter();
    saved = false;
    if (!step.removed.empty()) pushStep(std::move(step));
}

// Only the count and its display change here; the scene, the history and the saved flag are left
// to the caller.
void Builder::BlockDead() {
    --objCounter;
    showCounter();
}

void Builder::RotateByAxis(int ax) {
    if (!demoPlace) return;
    const bool wasSide = sidrt;
    uperrt = sidrt = cicrot = false;
    static constexpr Vec3 kAxes[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    // An axis outside 0 to 2 turns nothing, but the orientation flags are still worked out again
    // from the preview's present angles.
    if (ax >= 0 && ax < 3) demoPlace->transform().rotate(kAxes[ax], 90.0f, Space::Self);
    Vec3 e = demoPlace->transform().eulerAngles();
    bool x = axisTurned(e.x), y = axisTurned(e.y), z = axisTurned(e.z);
    if (x || y || z) {
        axrot = {x, y, z};
        OrientationFlags f = orientationFromAxes(x, y, z);
        uperrt = f.upright;
        sidrt = f.side;
        cicrot = f.circular;
        if (x && z) log::debug(std::string("here") + (sidrt ? "True" : "False"));
    }
    // Turning onto the side or back exchanges the footprint in the catalogue entry itself, so a
    // second change restores it. Offsets of 0.5 and 1 become 1 and 0.5, and the x cell of
    // SmartPosition and FillArea grows from 1 to 2.
    if (sidrt != wasSide && curType >= 0 && curType < static_cast<int>(block.size()))
        std::swap(block[curType].offsetX, block[curType].offsetZ);
    for (Entity* w : liveTagged("wall")) {
        auto* info = w->get<Infoedit>();
        auto* pref = w->get<Buildpref>();
        if (info && pref && pref->type == curType) info->Change(uperrt, sidrt);
    }
    // Stored last, after the turn: movePreview, SpawnBox and FillArea take their rotation from
    // objsRot, and without this the next preview move would undo the turn.
    objsRot = demoPlace->transform().rotation();
}

} // namespace destruct
