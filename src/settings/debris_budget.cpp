// The debris budget of the settings record: admission, eviction, clearing and trimming of fragments.
#include "settings/debris_budget.h"

#include "platform/core/random.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "settings/scenesettings.h"

#include <algorithm>

namespace destruct {

namespace {
// Holds new fragments to maxDebris: DebriApprove appends while there is room, otherwise refuses
// with -1 or replaces a random entry in its slot. Entries let go there, in ClearDebris and in
// LimitUpdate pass through demolish, which falls back to destroying the entity through its scene.
// RemoveDebri only drops the entry.
void demolish(Entity* e, bool instantDeath) {
    if (demolishDebris && demolishDebris(*e, instantDeath)) return;
    if (Scene* s = e->scene()) s->destroy(e);
}
} // namespace

int scenesettings::DebriApprove(Entity* debr) {
    if (int(debrisList.size()) < maxDebris) {
        debrisList.emplace_back(debr);
        return int(debrisList.size()) - 1;
    }
    Random& rnd = Random::global();
    if (rnd.range(0, 2) == 0) return -1;
    // With a limit of 0 there may be nothing to replace.
    if (debrisList.empty()) return -1;
    int k = rnd.range(0, int(debrisList.size()));
    if (Entity* old = debrisList[size_t(k)].get()) demolish(old, false);
    debrisList[size_t(k)].reset(debr);
    return k;
}

void scenesettings::RemoveDebri(Entity* go) {
    auto it = std::find_if(debrisList.begin(), debrisList.end(),
                           [go](const Ref<Entity>& r) { return r.get() == go; });
    if (it != debrisList.end()) debrisList.erase(it);
}

void scenesettings::ClearDebris() {
    std::vector<Ref<Entity>> entries;
    // Emptying the list first keeps the loop valid if demolishing changes debrisList.
    entries.swap(debrisList);
    for (auto& r : entries)
        if (Entity* e = r.get()) demolish(e, true);
}

void scenesettings::LimitUpdate() {
    // A negative limit counts as 0, so the loop stops at an empty list.
    while (int(debrisList.size()) > std::max(0, maxDebris)) {
        Ref<Entity> last = debrisList.back();
        debrisList.pop_back();
        if (Entity* e = last.get()) demolish(e, true);
    }
}

} // namespace destruct
