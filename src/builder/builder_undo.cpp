// Builder: undo and redo of placement, deletion, clear and paste, 200 steps a slot.
#include "builder/builder.h"

#include "builder/buildpref.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace destruct {

std::vector<EditStep::Placed> Builder::snapshotAll() const {
    std::vector<EditStep::Placed> out;
    for (const char* tag : {"wall", "cwall"})
        for (Entity* e : liveTagged(tag))
            if (e->get<Buildpref>()) out.push_back({recordOf(*e), Ref<Entity>()});
    return out;
}

void Builder::pushStep(EditStep step) {
    undo_.push_back(std::move(step));
    while (undo_.size() > kUndoSteps)
        undo_.pop_front();
    redo_.clear();
}

void Builder::clearHistory() {
    undo_.clear();
    redo_.clear();
    recordPaste_ = false;
}

void Builder::ClearMap() {
    if (isLoading) return;
    EditStep step;
    step.removed = snapshotAll();
    Clear();
    saved = false;
    pushStep(std::move(step));
}

// Forward (redo) takes away what the step removed and brings back what it added; backward (undo) the
// other way round. Objects taken away leave their current pose in the step for the way back.
void Builder::applyStep(EditStep& step, bool forward) {
    auto& takeAway = forward ? step.removed : step.added;
    auto& bringBack = forward ? step.added : step.removed;
    for (auto& p : takeAway) {
        if (p.entity && !p.entity->destroying()) {
            p.record = recordOf(*p.entity);
            scene()->destroy(p.entity.get());
            --objCounter;
        }
        p.entity.reset();
    }
    for (auto& p : bringBack) {
        const int count = static_cast<int>(p.record.isItem() ? items.size() : block.size());
        if (p.record.catalogueIndex() < 0 || p.record.catalogueIndex() >= count) continue;
        if (Entity* e = buildObject(p.record, nullptr)) {
            p.entity = e;
            ++objCounter;
        }
    }
    saved = false;
    showCounter();
}

void Builder::Undo() {
    if (isLoading || undo_.empty()) return;
    EditStep step = std::move(undo_.back());
    undo_.pop_back();
    applyStep(step, false);
    redo_.push_back(std::move(step));
}

void Builder::Redo() {
    if (isLoading || redo_.empty()) return;
    EditStep step = std::move(redo_.back());
    redo_.pop_back();
    applyStep(step, true);
    undo_.push_back(std::move(step));
}

} // namespace destruct
