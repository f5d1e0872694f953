// Builder: the map text of the scene, the slot save and load routines, the staged loader and the clipboard.
#include "builder/builder.h"

#include "builder/buildpref.h"
#include "builder/infoedit.h"
#include "maps/mapper.h"
#include "platform/core/log.h"
#include "platform/input/clipboard.h"
#include "platform/physics/physics_world.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/store/pref_store.h"
#include "platform/ui/text.h"
#include "ui/pause_menu.h"

#include <cmath>

namespace destruct {

namespace {

// Save and Load both build their key here, so slot 3 is stored and found as "Map3". A change of
// the format would leave slots already stored under the old keys unreachable.
std::string slotKey(int mapnum) {
    return "Map" + std::to_string(mapnum);
}

// Used for the log line of a rejected record, where two flags are printed directly after the
// record index.
const char* truth(bool b) {
    return b ? "True" : "False";
}

} // namespace

// The entity must carry a Buildpref, which is read without a check; callers test for it or add it
// first. An item's catalogue index is stored minus kItemTypeShift, which is how blocks and items
// share one type number, and buildNextRecord adds the shift back. Undo steps use the same record
// as the map text.
maptext::MapRecord Builder::recordOf(const Entity& e) const {
    const auto* pref = e.get<Buildpref>();
    maptext::MapRecord r;
    r.type = pref->isBlock ? pref->type : pref->type - maptext::kItemTypeShift;
    r.mat = pref->mat;
    Vec3 p = e.transform().position();
    Quat q = e.transform().rotation();
    r.x = p.x, r.y = p.y, r.z = p.z;
    r.qx = q.x, r.qy = q.y, r.qz = q.z, r.qw = q.w;
    return r;
}

std::string Builder::GetCurrentMapString(const std::vector<Entity*>& walls) const {
    std::string out;
    // Objects without a Buildpref have no type to write and are skipped, so the text can hold
    // fewer records than the list has entities.
    for (Entity* e : walls)
        if (e->get<Buildpref>()) maptext::appendRecord(out, recordOf(*e));
    return out;
}

// Walls come first and cwalls second, in the same order as in Save, but without the tail that Save
// appends.
std::string Builder::GetCurrentMapString() const {
    return GetCurrentMapString(liveTagged("wall")) + GetCurrentMapString(liveTagged("cwall"));
}

void Builder::setStatus(const std::string& text, bool bold) {
    if (!loaderT) return;
    loaderT->text = text;
    loaderT->fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
}

// The label's parent is switched, not the label, so the whole status box appears or goes.
// setStatus changes only the text, which is why callers pair the two.
void Builder::showLoader(bool shown) {
    if (!loaderT) return;
    if (Entity* panel = loaderT->entity().transform().parent()) panel->setActive(shown);
}

// Nothing is awaited before the text is stored, so the lists, the stored text and the counter all
// describe the same moment. The wait at the end only keeps the "Saved" note up for a second.
Routine Builder::Save(int mapnum) {
    showLoader(true);
    setStatus("Saving...", false);
    std::vector<Entity*> walls = liveTagged("wall");
    std::vector<Entity*> cwalls = liveTagged("cwall");
    // The environment the map is shown in: a slot loaded on the Moon is edited there and stays there.
    int environment = Mapper::M ? Mapper::M->lastTer : 0;
    float gravityY = scene()->system<PhysicsWorld>().gravity().y;
    // The tail with environment and gravity goes after the records; Load reads it back with
    // parseTail and cuts it off with slotRecords before building.
    PrefStore::current().setString(slotKey(mapnum), GetCurrentMapString(walls) + GetCurrentMapString(cwalls) +
                                                        maptext::tailText(environment, gravityY));
    log::debug("Save" + std::to_string(mapnum));
    setStatus("Saved", true);
    // Writing the play slot leaves saved as it was, because the slot being edited has not been
    // written by it.
    if (mapnum != kPlaySlot) saved = true;
    // The counter is set from the scene again here, which replaces whatever running count the
    // earlier additions and deletions had produced.
    objCounter = static_cast<int>(walls.size() + cwalls.size());
    showCounter();
    co_await waitRealSeconds(1);
    showLoader(false);
}

void Builder::SaveMap() {
    startRoutine(Save(curMap));
    CheckWrokshopAvalability();
}

// While isLoading is set, placeRefusal and DeleteBox turn edits down, so the scene is not changed
// by hand in the middle of a slot build.
Routine Builder::Load(int mapnum, bool replaceCam) {
    isLoading = true;
    showLoader(true);
    setStatus("Loading...", false);
    PrefStore& store = PrefStore::current();
    const std::string key = slotKey(mapnum);
    if (store.has(key)) {
        std::string slot = store.getString(key);
        if (auto tail = maptext::parseTail(slot)) {
            if (tail->environment == 4)
                if (Mapper* m = Mapper::M.get()) m->SetTerrainTo(4);
            // The stored gravity is divided by 10 and its root is passed on: 90 becomes 9 and then
            // 3. A negative value is raised to 0 first, since the root of a negative number would
            // be NaN.
            if (PauseMenu* pm = PauseMenu::PM.get())
                pm->SetGravity(std::sqrt(std::max(0.0f, static_cast<float>(tail->gravity) / 10.0f)));
        }
        RoutineHandle build =
            startRoutine(LoadFromString(std::string(maptext::slotRecords(slot)), replaceCam, Ref<Entity>()));
        // Waiting here keeps the counter and the "Loaded" text below from appearing before the
        // build has ended, including the second for which it may show "Wrong input".
        co_await waitFor(build);
    } else {
        // A slot without stored text is not an error: nothing is built and the routine goes on to
        // report "Loaded" as usual.
        if (objCountT) objCountT->text = "0";
    }
    if (objCounter < 10) log::debug("Loaded " + std::to_string(objCounter) + " objects");
    showCounter();
    showLoader(true); // a "Wrong input" shown by the build has hidden it
    setStatus("Loaded", false);
    // Cleared before the wait, so editing is possible again while the note is still on the screen.
    isLoading = false;
    co_await waitRealSeconds(0.4);
    showLoader(false);
    if (loaderT) loaderT->fontStyle = FontStyle::Bold;
    if (mapnum != kPlaySlot) saved = true;
}

void Builder::LoadMap() {
    // One load at a time: a running one is stopped before the clear, which it would refuse.
    stopEditorRoutines();
    Clear();
    // The recorded steps describe objects of the map that was just cleared, so they must not be
    // applied to the one loaded next.
    clearHistory();
    startRoutine(Load(curMap, false));
}

// An index outside Mats gives null, and callers then leave the renderer with the material of its
// template.
std::shared_ptr<Material> Builder::blockMaterial(int m) const {
    if (m < 0 || m >= static_cast<int>(Mats.size())) return nullptr;
    return MaterialLibrary::global().findOrDefault(Mats[static_cast<size_t>(m)]);
}

// The catalogue index is used without a range check, so buildNextRecord checks the type before
// calling. A catalogue entry without a template gives null and builds nothing.
Entity* Builder::buildObject(const maptext::MapRecord& r, Entity* parent) {
    const bool item = r.isItem();
    const int index = r.catalogueIndex();
    const Template* t = item ? items[static_cast<size_t>(index)].editor_prefab.get()
                             : block[static_cast<size_t>(index)].edit_prefab.get();
    if (!t) return nullptr;
    Entity* e = scene()->instantiate(*t, {r.x, r.y, r.z}, Quat{r.qx, r.qy, r.qz, r.qw});
    // A block with a material outside Mats falls back to material 0, and that 0 is what its
    // Buildpref keeps. An item does not use the number, so it is kept unchanged and written out
    // again by recordOf.
    int m = r.mat;
    if (!item) {
        if (m < 0 || m >= static_cast<int>(Mats.size())) m = 0;
        if (auto* renderer = e->get<MeshRenderer>())
            if (auto mat = blockMaterial(m)) renderer->setSharedMaterial(mat);
    }
    auto* pref = e->get<Buildpref>();
    if (!pref) pref = e->add<Buildpref>();
    pref->isBlock = !item;
    pref->type = index;
    if (!item) {
        auto* info = e->get<Infoedit>();
        if (!info) info = e->add<Infoedit>();
        info->Change(uperrt, sidrt);
        if (curType == index) info->Change(false, false);
    }
    if (parent) e->transform().setParent(parent, true);
    pref->mat = m;
    return e;
}

// One call handles one record and leaves its progress in build, so LoadFromString can spread the
// calls over frames while finishBuild can run the rest in one go.
void Builder::buildNextRecord(TextBuild& build) {
    std::string_view piece;
    if (build.next >= build.total || !build.cursor.next(piece)) {
        build.over = true;
        return;
    }
    const size_t i = build.next;
    maptext::ParsedRecord p = maptext::parseRecord(piece);
    const int t = p.record.type;
    // A negative type is an item: adding kItemTypeShift undoes the subtraction in recordOf, and
    // the result has to lie within items. A type of zero or more indexes block directly.
    const bool inCatalogue = t < 0 ? t + maptext::kItemTypeShift < static_cast<int>(items.size()) &&
                                         t + maptext::kItemTypeShift >= 0
                                   : t < static_cast<int>(block.size());
    const bool typeOk = p.typeOk && inCatalogue;
    // An unusable type or material ends the whole build, while the objects built before it stay.
    // With 10 records and a bad one at index 4, the counter goes from 10 to 4.
    if (!typeOk || !p.matOk) {
        build.wrongInput = true;
        build.over = true;
        log::debug("WI:" + std::to_string(i) + truth(typeOk) + truth(p.matOk));
        // The records from here on are never built, so the counter must not count them.
        objCounter -= static_cast<int>(build.total - i);
        return;
    }
    // A bad position only marks the input as wrong; the object is still built and the loop goes
    // on.
    if (!p.positionOk) build.wrongInput = true;
    const float pos[3] = {p.record.x, p.record.y, p.record.z};
    for (size_t a = 0; a < 3; ++a) {
        // The first record sets both bounds, so the zeros from LoadFromString do not count as a
        // position: x values of 5 and 8 give 5 to 8, not 0 to 8.
        if (i == 0 || pos[a] < minPos[a]) minPos[a] = pos[a];
        if (i == 0 || pos[a] > maxPos[a]) maxPos[a] = pos[a];
    }
    if (t >= 0 && (p.record.mat < 0 || p.record.mat >= static_cast<int>(Mats.size())))
        log::debug("mt>matsLength " + std::to_string(p.record.mat) + "/" + std::to_string(Mats.size()) +
                   "  on i=" + std::to_string(i) + " objectData:" + std::string(piece));
    Entity* e = buildObject(p.record, build.parent.get());
    // The step is looked up by serial for each record instead of being held as a pointer across
    // frames; when it is no longer found, the object is built without being recorded.
    if (EditStep* step = e && build.undoStep ? stepWithSerial(build.undoStep) : nullptr)
        step->added.push_back({recordOf(*e), historyNumber(*e)});
    if (objCountT) objCountT->text = std::to_string(i + 1) + "/" + std::to_string(build.total);
    build.next = i + 1;
    if (build.next == build.total) build.over = true;
}

void Builder::endBuild(TextBuild& build) {
    build.ended = true;
    // The flag asks for the text just built to be stored in the current slot. It is cleared
    // afterwards, so that a later load does not overwrite the slot as well.
    if (save) {
        startRoutine(Save(curMap));
        log::debug("Save from server");
        UpdateMatchRate();
    }
    save = false;
    if (build.replaceCam) PlaceWorkshopCamera();
    if (!build.parent) showCounter(); // the objects there are, also when a bad record ended the build
}

// Builds what is left without waiting for frames. The ended flag set by endBuild keeps the waiting
// routine from ending the same build a second time when it resumes. Builds under a parent are not
// registered in editorBuild_ and are not touched.
void Builder::finishBuild() {
    std::shared_ptr<TextBuild> build = editorBuild_.lock();
    if (!build || build->dropped) return;
    while (!build->over)
        buildNextRecord(*build);
    if (!build->ended) endBuild(*build);
}

// The build is only flagged: its routine sees the flag when it resumes and leaves without calling
// endBuild. Objects it has already made stay in the scene, so the caller has to clear them.
void Builder::dropBuild() {
    if (std::shared_ptr<TextBuild> build = editorBuild_.lock()) build->dropped = true;
    editorBuild_.reset();
}

Routine Builder::refuseMapText(size_t records) {
    log::warn("Builder: a map text of " + std::to_string(records) + " records is over the cap of " +
              std::to_string(maptext::kMaxRecords) + "; nothing of it is built");
    setStatus(maptext::kTooManyRecordsMessage, true);
    showLoader(true);
    co_await waitRealSeconds(2);
    showLoader(false);
}

Routine Builder::LoadFromString(std::string dataString, bool replaceCam, Ref<Entity> parentTr) {
    if (!maptext::withinRecordCap(dataString)) {
        save = false; // nothing loaded, so nothing may overwrite the local slot
        // The serial belongs to the paste that is refused here; if it stayed set, the next load
        // would add its objects to that step.
        pasteStep_ = 0;
        co_await waitFor(startRoutine(refuseMapText(maptext::countRecords(dataString))));
        co_return;
    }
    // The routine holds the build, and editorBuild_ only observes it, so lock gives null once the
    // routine has let go of it.
    auto build = std::make_shared<TextBuild>(std::move(dataString), parentTr, replaceCam);
    build->undoStep = std::exchange(pasteStep_, 0);
    if (!parentTr) editorBuild_ = build;
    minPos = {0, 0, 0};
    maxPos = {0, 0, 0};
    // The full number is counted before anything is built, so the object limit already allows for
    // the records still to come. buildNextRecord takes off those it gives up.
    objCounter = static_cast<int>(build->total);
    while (!build->over) {
        const size_t i = build->next;
        buildNextRecord(*build);
        // Record 0 in the first step, then eight a frame.
        if (build->next > i && i % kRecordsPerFrame == 0) co_await nextFrame();
        // The flag may have been set while the routine waited for the frame, so it is tested
        // before another record is built.
        if (build->dropped) co_return;
    }
    if (!build->ended) endBuild(*build);
    if (build->wrongInput) {
        if (loaderT) loaderT->text = "Wrong input";
        showLoader(true);
        co_await waitRealSeconds(1);
        showLoader(false);
    }
    co_await nextFrame();
}

// Only the records are copied; environment and gravity are in the tail that Save writes, so they
// do not travel with the clipboard text.
void Builder::CopyMapToClipboard() {
    Clipboard::setText(GetCurrentMapString());
}

void Builder::LoadMapFromClipBoard() {
    std::string text = Clipboard::text();
    // Refused before anything else, so the editor keeps what it holds.
    if (!maptext::withinRecordCap(text)) {
        startRoutine(refuseMapText(maptext::countRecords(text)));
        return;
    }
    // The paste replaces what the editor holds, as one undo step: a slot load still running is completed
    // first, so that undoing the paste brings back the whole slot, and an earlier paste still building is
    // dropped where it stands.
    if (isLoading) {
        // The build has to be completed before the routines are stopped, because the loading
        // routine is what keeps it alive and finishBuild finds nothing once it is gone.
        finishBuild();
        stopEditorRoutines();
    }
    dropBuild();
    EditStep step;
    // The snapshot must be taken before Clear, or the step would have nothing to bring back. Its
    // added half is still empty and is filled record by record through the serial kept in
    // pasteStep_.
    step.removed = snapshotAll();
    pasteStep_ = pushStep(std::move(step));
    Clear();
    saved = false; // the slot no longer holds what the editor shows
    startRoutine(LoadFromString(std::move(text), false, Ref<Entity>()));
    showCounter();
}

} // namespace destruct
