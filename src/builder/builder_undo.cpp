// Builder: undo and redo of placement, deletion, clear and paste, 200 steps a slot.
#include "builder/builder.h"

#include "builder/buildpref.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace destruct {

int Builder::historyNumber(Entity& e) {
    // An entity freed and another made at its address reads as a stranger: its handle no longer matches.
    if (auto it = historyNumbers_.find(&e); it != historyNumbers_.end() && historyObject(it->second) == &e)
        return it->second;
    const int number = ++lastNumber_;
    historyNumbers_[&e] = number;
    historyObjects_[number] = Ref<Entity>(&e);
    return number;
}

Entity* Builder::historyObject(int number) const {
    auto it = historyObjects_.find(number);
    return it == historyObjects_.end() ? nullptr : it->second.get();
}

std::vector<EditStep::Placed> Builder::snapshotAll() {
    std::vector<EditStep::Placed> out;
    for (const char* tag : {"wall", "cwall"})
        for (Entity* e : liveTagged(tag))
            if (e->get<Buildpref>()) out.push_back({recordOf(*e), historyNumber(*e)});
    return out;
}

int Builder::pushStep(EditStep step) {
    step.serial = ++lastSerial_;
    undo_.push_back(std::move(step));
    while (undo_.size() > kUndoSteps)
        undo_.pop_front();
    redo_.clear();
    return lastSerial_;
}

EditStep* Builder::stepWithSerial(int serial) {
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
        if (it->serial == serial) return &*it;
    return nullptr;
}

void Builder::clearHistory() {
    undo_.clear();
    redo_.clear();
    historyObjects_.clear();
    historyNumbers_.clear();
    pasteStep_ = 0;
}

void Builder::ClearMap() {
    if (isLoading) return;
    // A paste still building would go on filling the cleared stage.
    dropBuild();
    EditStep step;
    step.removed = snapshotAll();
    Clear();
    saved = false;
    pushStep(std::move(step));
}

// Forward (redo) takes away what the step removed and brings back what it added; backward (undo) the
// other way round. Objects taken away leave their current pose in the step for the way back; objects
// brought back become what their number stands for, so the steps before this one find them.
void Builder::applyStep(EditStep& step, bool forward) {
    auto& takeAway = forward ? step.removed : step.added;
    auto& bringBack = forward ? step.added : step.removed;
    for (auto& p : takeAway) {
        Entity* e = historyObject(p.object);
        if (!e || e->destroying()) continue;
        p.record = recordOf(*e);
        scene()->destroy(e);
        --objCounter;
    }
    for (auto& p : bringBack) {
        const int count = static_cast<int>(p.record.isItem() ? items.size() : block.size());
        if (p.record.catalogueIndex() < 0 || p.record.catalogueIndex() >= count) continue;
        if (Entity* e = buildObject(p.record, nullptr)) {
            historyObjects_[p.object] = Ref<Entity>(e);
            historyNumbers_[e] = p.object;
            ++objCounter;
        }
    }
    saved = false;
    showCounter();
}

void Builder::Undo() {
    if (isLoading || undo_.empty()) return;
    // A paste still building is one step with what it has yet to build.
    finishBuild();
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
