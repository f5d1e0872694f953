// Builder: a box of placed objects chosen with a Shift drag, deleted, copied as map text or moved a cell.
#include "builder/builder.h"

#include "builder/buildpref.h"
#include "platform/input/clipboard.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <algorithm>
#include <utility>

namespace destruct {

// Replaces the previous selection. The two ends may come in either order: a drag from x 4 to x 2
// takes objects whose x lies strictly between 1.5 and 4.5.
int Builder::SelectArea(Vec3 from, Vec3 to) {
    selection_.clear();
    // Half a cell of slack, so that the cells under the drag's two ends are inside; every height counts.
    const float x0 = std::min(from.x, to.x) - 0.5f, x1 = std::max(from.x, to.x) + 0.5f;
    const float z0 = std::min(from.z, to.z) - 0.5f, z1 = std::max(from.z, to.z) + 0.5f;
    for (const char* tag : {"wall", "cwall"})
        for (Entity* e : liveTagged(tag)) {
            const Vec3 p = e->transform().position();
            if (e->get<Buildpref>() && p.x > x0 && p.x < x1 && p.z > z0 && p.z < z1)
                selection_.emplace_back(e);
        }
    return selectionCount();
}

// Filters on every call, since handles in selection_ can outlive their objects. The result is a
// separate list, so callers may destroy entities while looping over it.
std::vector<Entity*> Builder::selected() const {
    std::vector<Entity*> out;
    for (const Ref<Entity>& r : selection_)
        if (Entity* e = r.get(); e && !e->destroying()) out.push_back(e);
    return out;
}

int Builder::selectionCount() const {
    return static_cast<int>(selected().size());
}

void Builder::DeleteSelection() {
    if (isLoading) return;
    EditStep step;
    for (Entity* e : selected()) {
        // Record and number are taken while the object still exists; undo rebuilds it from the
        // record under the same number, so earlier steps still find it.
        step.removed.push_back({recordOf(*e), historyNumber(*e)});
        scene()->destroy(e);
        --objCounter;
    }
    selection_.clear();
    // Pushing an empty step would wipe the redo list for nothing.
    if (step.removed.empty()) return;
    showCounter();
    saved = false;
    pushStep(std::move(step));
}

void Builder::CopySelection() {
    if (selectionCount() == 0) return CopyMapToClipboard();
    Clipboard::setText(GetCurrentMapString(selected()));
}

void Builder::MoveSelection(int dx, int dz) {
    if (isLoading) return;
    EditStep step;
    for (Entity* e : selected()) {
        // One number goes into both lists, so undo destroys the moved object and rebuilds it at
        // its old position. The rebuilt entity is a new one, so it is no longer selected.
        const int number = historyNumber(*e);
        step.removed.push_back({recordOf(*e), number});
        Vec3 p = e->transform().position();
        e->transform().setPosition({p.x + float(dx), p.y, p.z + float(dz)});
        step.added.push_back({recordOf(*e), number});
    }
    if (step.added.empty()) return;
    saved = false;
    pushStep(std::move(step));
}

} // namespace destruct
