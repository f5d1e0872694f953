// Builder: laying a row or a filled rectangle of the chosen block between two grid cells, as one step.
#include "builder/builder.h"

#include "builder/buildpref.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>

namespace destruct {

namespace {

using Cell = std::tuple<long, long, long>;

/// A position to the nearest tenth of a metre, so that equal grid cells compare equal.
Cell cellOf(Vec3 p) {
    return {std::lround(p.x * 10), std::lround(p.y * 10), std::lround(p.z * 10)};
}

} // namespace

int Builder::FillArea(Vec3 from, Vec3 to) {
    if (std::string why = placeRefusal(); !why.empty() && why != "Overlaps a placed object") {
        refusePlacement(why);
        return 0;
    }
    if (!blockPlacing || from.y < kPlacementHeight) return 0;
    const BuildObject& kind = block[static_cast<size_t>(curType)];
    const Template* t = kind.edit_prefab.get();
    if (!t) return 0;
    const float cx = std::max(2 * kind.offsetX, 0.1f), cz = std::max(2 * kind.offsetZ, 0.1f);
    const long nx = std::lround(std::abs(to.x - from.x) / cx), nz = std::lround(std::abs(to.z - from.z) / cz);
    const float sx = to.x < from.x ? -cx : cx, sz = to.z < from.z ? -cz : cz;
    // Cells already holding an object are left as they are.
    std::set<Cell> taken;
    for (const char* tag : {"wall", "cwall"})
        for (Entity* e : liveTagged(tag))
            taken.insert(cellOf(e->transform().position()));
    EditStep step;
    for (long i = 0; i <= nx; ++i)
        for (long k = 0; k <= nz; ++k) {
            if (objCounter + 1 > objLimit || step.added.size() >= kAreaMax) break;
            const Vec3 p{from.x + sx * float(i), from.y, from.z + sz * float(k)};
            if (!taken.insert(cellOf(p)).second) continue;
            Entity* e = scene()->instantiate(*t, p, objsRot);
            if (auto* r = e->get<MeshRenderer>())
                if (auto mat = blockMaterial(curMat)) r->setSharedMaterial(mat);
            auto* pref = e->get<Buildpref>();
            if (!pref) pref = e->add<Buildpref>();
            pref->isBlock = true;
            pref->type = curType;
            pref->mat = curMat;
            ++objCounter;
            step.added.push_back({recordOf(*e), historyNumber(*e)});
        }
    showCounter();
    const int laid = static_cast<int>(step.added.size());
    if (laid == 0) {
        refusePlacement("Overlaps a placed object");
        return 0;
    }
    saved = false;
    placeNote.clear();
    pushStep(std::move(step));
    return laid;
}

} // namespace destruct
