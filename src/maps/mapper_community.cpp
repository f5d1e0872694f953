// Mapper: community maps from the workshop: which slot to ask for, the fallbacks, and building the map.
#include "maps/mapper.h"

#include "maps/map_links.h"
#include "maps/map_text.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"

#include <algorithm>

namespace destruct {

namespace {

MapFlowWorkshop* workshop() {
    return MapFlowWorkshop::link.get();
}

/// A run of unbuildable maps asks for this many replacements before it gives up until the next press.
constexpr int kFailedBuildRetries = 3;

} // namespace

int Mapper::drawSlot() const {
    // The server's replies arrive at frames that depend on wall time: drawn from the simulation's
    // generator, a slot would shift every explosion and fragment drawn after it.
    static Random& slots = Random::stream("community map slots");
    // 1 + [0, maxMaps): a count as large as an int can hold draws without overflow.
    return 1 + slots.range(0, std::max(maxMaps, 1));
}

void Mapper::MaxRandomValue(int val) {
    maxMaps = val;
    randMapid = drawSlot();
}

void Mapper::RandomMap() {
    log::debug("Random map REQUEST" + std::to_string(randMapid));
    stopAllRoutines();
    failedBuilds_ = 0;
    MapFlowWorkshop* ws = workshop();
    if (!ws) return;
    // No slot drawn yet: the count comes first, and the player asks again once it has arrived.
    if (randMapid <= 0) return ws->requestCommunityMapCount();
    askForMap(randMapid);
}

void Mapper::askForMap(int slot) {
    askedSlot_ = slot;
    if (MapFlowWorkshop* ws = workshop()) ws->requestCommunityMap(slot);
}

void Mapper::LoadedMap(const std::string& mapString, const std::string& owner) {
    stopAllRoutines();
    randMapid = drawSlot();
    for (int i = 0; i < kRedraws && randMapid == lastRandom; ++i)
        randMapid = drawSlot();
    lastRandom = randMapid;
    if (mapString.size() < 5) return;
    // Too big to build: the map in the scene stays, and the next press asks for another slot.
    if (!maptext::withinRecordCap(mapString)) {
        log::warn("Mapper: the community map by \"" + owner + "\" has " +
                  std::to_string(maptext::countRecords(mapString)) + " records; not built");
        if (MapFlowWorkshop* ws = workshop()) ws->showProblem(maptext::kTooManyRecordsMessage);
        return;
    }
    ownerName = owner;
    startRoutine(RandomMapPrepare(mapString));
}

void Mapper::NoMapsAvailable() {
    MapFlowWorkshop* ws = workshop();
    if (tries == 0) {
        randMapid = maxMaps / 2;
        if (randMapid == 0) randMapid = 1;
        if (ws) askForMap(randMapid);
    } else if (tries == 1) {
        if (ws) askForMap(1);
    }
    ++tries;
}

Routine Mapper::RandomMapPrepare(std::string mapString) {
    Scene* s = scene();
    if (!s) co_return;
    tries = 0;
    MapFlowEditor* editor = MapFlowEditor::link.get();
    if (editor) editor->Clear();
    if (Entity* old = cmap.get(); old && !old->destroying()) s->destroy(old);
    Entity* root = s->createEntity(kCommunityRootPrefix + ownerName);
    root->transform().setPosition(kMapPosition);
    cmap.reset(root);
    randomMapString = mapString;
    // Counted among the community's maps, apart from the pack's numbers.
    if (Text* t = mapT.get(); t && askedSlot_ > 0)
        t->text = std::to_string(askedSlot_) + "/" + std::to_string(std::max(maxMaps, askedSlot_));
    if (!editor) co_return;
    RoutineHandle build = startRoutine(editor->LoadFromString(mapString, false, cmap));
    co_await waitFor(build);
    editor->ResetBuildToPlay();
    if (root->transform().childCount() > 0) {
        failedBuilds_ = 0;
        co_return;
    }
    // Nothing of it stands: a bare root would leave the player an empty stage without a word.
    log::warn("Mapper: the community map by \"" + ownerName + "\" built nothing");
    s->destroy(root);
    cmap.reset();
    randomMapString.clear();
    MapFlowWorkshop* ws = workshop();
    if (ws) ws->hideRatingPanel();
    if (ws) ws->showProblem("Map could not be built");
    if (ws && ++failedBuilds_ <= kFailedBuildRetries) askForMap(randMapid);
}

} // namespace destruct
