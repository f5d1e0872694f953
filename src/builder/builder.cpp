// Builder: build mode entry and exit, the per-frame step, slot switching, clearing, play and restart.
#include "builder/builder.h"

#include "builder/buildpref.h"
#include "controls/look_rotator.h"
#include "maps/mapper.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"
#include "ui/hud_controller.h"
#include "ui/pause_menu.h"
#include "weapons/slite.h"

namespace destruct {

// Runs the level editor's life cycle: entering and leaving build mode, switching map slots,
// clearing, and turning the edited map into a playable one. GoBuildStart clears the scene and
// loads a slot as editor objects, Play stores them in the play slot and swaps them for play
// objects, and BuilderRestart repeats that swap from the stored copy. The `saved` flag decides
// whether leaving a map asks first, and `backed` decides which slot the next entry loads. Clear
// does nothing while `isLoading` is set, so code that must empty the map stops the running load
// first.
DESTRUCT_REGISTER_COMPONENT(Builder);

namespace {

void show(const Ref<Entity>& e, bool on) {
    if (e) e->setActive(on);
}

/// Shows a dialog and the panel it sits in.
void showWithParent(const Ref<Entity>& e) {
    if (!e) return;
    e->setActive(true);
    if (Entity* p = e->transform().parent()) p->setActive(true);
}

// Hides the parent panel too, so dialogs that share a panel disappear together with it.
void hideWithParent(const Ref<Entity>& e) {
    if (!e) return;
    e->setActive(false);
    if (Entity* p = e->transform().parent()) p->setActive(false);
}

/// The fixed scene part collides with its box in play and with its mesh while editing.
void fixSceneColliders(const Ref<Entity>& fix, bool editing) {
    // An inactive fixed part keeps its collider states, so switching modes has no effect on it
    // until it is active at a later switch.
    if (!fix || !fix->activeInHierarchy()) return;
    if (auto* box = fix->get<BoxCollider>()) box->setEnabled(!editing);
    if (auto* mesh = fix->get<MeshCollider>()) mesh->setEnabled(editing);
}

} // namespace

void Builder::visitFields(FieldVisitor& v) {
    v.field("unBuild", unBuild);
    v.field("menuBuild", menuBuild);
    v.field("notSaved", notSaved);
    v.field("notSavedBack", notSavedBack);
    v.field("notSavedMaps", notSavedMaps);
    v.field("mapchanger", mapchanger);
    v.field("fixScene", fixScene);
    v.field("colliderUnder", colliderUnder);
    v.field("typeDemo", typeDemo);
    v.field("loaderT", loaderT);
    v.field("cmapT", cmapT);
    v.field("objCountT", objCountT);
    v.field("block", block);
    v.field("items", items);
    v.field("Mats", Mats);
    v.field("sMats", sMats);
    v.field("dirsPrefab", dirsPrefab);
    v.field("sDemo", sDemo);
    v.field("inventoryPanel", inventoryPanel);
    v.field("curItem", curItem);
    v.field("OffsetPanel", OffsetPanel);
    v.field("smartBuildTgl", smartBuildTgl);
    v.field("smartBuilder", smartBuilder);
    v.field("curType", curType);
    v.field("curMat", curMat);
    v.field("blockPlacing", blockPlacing);
    v.field("demoPlace", demoPlace);
    v.field("objsRot", objsRot);
    v.field("cam", cam);
    v.field("extraOffsetX", extraOffsetX);
    v.field("extraOffsetY", extraOffsetY);
    v.field("extraOffsetZ", extraOffsetZ);
    v.field("uperrt", uperrt);
    v.field("sidrt", sidrt);
    v.field("cicrot", cicrot);
    v.field("axrot", axrot);
    v.field("saved", saved);
    v.field("mov", mov);
    v.field("backed", backed);
    v.field("curMap", curMap);
    v.field("maxlim", maxlim);
    v.field("objLimit", objLimit);
    v.field("objCounter", objCounter);
    v.field("placeNote", placeNote);
    v.field("isLoading", isLoading);
    v.field("frms", frms);
    v.field("save", save);
    v.field("workshopSlot", workshopSlot);
    v.field("lastloadedmap", lastloadedmap);
    v.field("workshopPanel", workshopPanel);
    v.field("workshopAgreement", workshopAgreement);
    v.field("workshopButton", workshopButton);
    v.field("previewCamera", previewCamera);
    v.field("matchRateWorning", matchRateWorning);
    v.field("curWorkShopSlotT", curWorkShopSlotT);
    v.field("ratingT", ratingT);
    v.field("matchRateT", matchRateT);
    v.field("localPartsT", localPartsT);
    v.field("shareNoteT", shareNoteT);
    v.field("serverPartsT", serverPartsT);
    v.field("privateMapTgl", privateMapTgl);
    v.field("eulaUrl", eulaUrl);
}

void Builder::awake() {
    B = this;
    MapFlowEditor::link.set(*this, *this);
    PauseMenuEditor::link.set(*this, *this);
    WorkshopEditor::link.set(*this, *this);
    // Tints already supplied are kept. Otherwise both are built here, in the order valid, then
    // invalid, because they are picked by index.
    if (demoMat.size() < 2) {
        demoMat = {std::make_shared<Material>("Preview Valid", Color{0.25f, 1, 0.35f, 0.55f}, "",
                                              MaterialKind::Glass),
                   std::make_shared<Material>("Preview Invalid", Color{1, 0.2f, 0.15f, 0.6f}, "",
                                              MaterialKind::Glass)};
    }
    // Off until build mode is entered; the set-up routine still runs.
    setEnabled(false);
    startRoutine(SetUp());
}

// Each link is cleared only while this builder still owns it, so a builder that registered later
// is not disconnected when an older one goes away.
void Builder::onDestroy() {
    if (MapFlowEditor::link.owner() == this) MapFlowEditor::link.clear();
    if (PauseMenuEditor::link.owner() == this) PauseMenuEditor::link.clear();
    if (WorkshopEditor::link.owner() == this) WorkshopEditor::link.clear();
}

void Builder::update() {
    if (++frms > 15) frms = 0; // the workshop panel refreshes its parts every 16th frame
    if (frms == 0 && workshopPanel && workshopPanel->activeInHierarchy()) UpdatePartsWorkshop();
    if (typeDemo) typeDemo->transform().rotate(Vec3{1, 0, 0}, clock().fixedDeltaTime * 30.0f);
    movePreview();
}

void Builder::showCounter() {
    if (objCountT) objCountT->text = std::to_string(objCounter);
}

void Builder::showSlot() {
    // Slots are counted from 0 but shown from 1: curMap 0 with maxlim 30 reads "1/30", and curMap
    // 29 reads "30/30".
    if (cmapT) cmapT->text = std::to_string(curMap + 1) + "/" + std::to_string(maxlim);
}

// Shows or hides the play-mode objects. With keepFirstHidden, entry 0 is hidden whatever `shown`
// says, which is how BuilderOff restores all but the first.
void Builder::setUnBuildShown(bool shown, bool keepFirstHidden) {
    for (size_t i = 0; i < unBuild.size(); ++i)
        show(unBuild[i], shown && !(keepFirstHidden && i == 0));
}

void Builder::BuildStart() {
    // Called while editing (the pause menu's Maps), it would replace the blocks by the map last played.
    if (enabled() && !saved) {
        showWithParent(notSavedMaps);
        return;
    }
    GoBuildStart();
}

void Builder::GoBuildStart() {
    hideWithParent(notSavedMaps);
    uperrt = sidrt = cicrot = false;
    // Reset ahead of the Clear calls below, which would return at once if a flag left from an
    // earlier load were still set.
    isLoading = false;
    aimOverride_.reset();
    if (SLite* gun = SLite::SL.get()) gun->ClearAll();
    fixSceneColliders(fixScene, true);
    maxlim = kSlotCount;
    // No more than a map text may hold, so every map the editor saves loads again.
    objLimit = static_cast<int>(maptext::kMaxRecords);
    showCounter();
    show(mapchanger, true);
    show(colliderUnder, true);
    Clear();
    setEnabled(true);
    showSlot();
    if (PauseMenu* pm = PauseMenu::PM.get()) pm->bld = true;
    if (Mapper* m = Mapper::M.get()) m->BuildMod();
    setUnBuildShown(false, false);
    show(menuBuild, true);
    Clear();
    clearHistory();
    // After Back, or on the first entry, the current slot is loaded. When play was started from
    // the editor, `backed` is still false and the play slot is loaded instead, which brings back
    // the layout as it was played, unsaved edits included.
    if (backed) {
        stopAllRoutines();
        startRoutine(Load(curMap, false));
    } else {
        startRoutine(Load(kPlaySlot, false));
    }
    SetInventoryBlock(0);
    if (auto* look = entity().get<LookRotator>()) look->forceUpdateRot();
    // Reset only after the choice above has read it; from here until the next Back, entering again
    // means returning from play.
    backed = false;
}

void Builder::Play() {
    // A load or paste still building would otherwise leave its later records as editor blocks in play.
    finishBuild();
    // The map is played where it is shown, so the map flow's back and restart keep its environment.
    if (Mapper* m = Mapper::M.get()) m->playTer = m->lastTer;
    // Started before the conversion below, which destroys the editor objects that make up the
    // layout.
    startRoutine(Save(kPlaySlot));
    ResetBuildToPlay();
    BuilderOff();
    if (auto* hud = entity().get<HUDController>()) hud->ResertBuilderUI();
}

// Replaces every live editor object that has a Buildpref by the play version its catalogue entry
// names, at the same position and rotation and under the same parent. Blocks take the "wall" pass
// and items the "cwall" pass.
void Builder::ResetBuildToPlay() {
    Scene* s = scene();
    auto convert = [this, s](const char* tag, auto playTemplate, bool copyMaterial) {
        std::vector<Entity*> list = liveTagged(tag);
        for (size_t i = 0; i < list.size(); ++i) {
            Entity* e = list[i];
            auto* pref = e->get<Buildpref>();
            if (!pref) {
                log::error(std::to_string(i) + ":" + e->name());
                continue;
            }
            const Template* t = playTemplate(pref->type);
            // Material, pose and parent are read before the destroy, since the clone is built from
            // them afterwards.
            std::shared_ptr<Material> material;
            if (auto* r = e->get<MeshRenderer>()) material = r->sharedMaterial();
            Vec3 pos = e->transform().position();
            Quat rot = e->transform().rotation();
            Entity* parent = e->transform().parent();
            s->destroy(e);
            // The editor object is already gone here, so one whose type is outside the catalogue
            // simply disappears: with 10 blocks, type 12 yields no template and nothing replaces
            // it.
            if (!t) continue;
            Entity* clone = s->instantiate(*t, pos, rot);
            if (parent) clone->transform().setParent(parent, true);
            // Blocks carry over the material chosen in the editor; items pass false and keep the
            // look of their play template.
            if (copyMaterial && material)
                if (auto* r = clone->get<MeshRenderer>()) r->setSharedMaterial(material);
        }
    };
    convert(
        "wall",
        [this](int type) {
            return type >= 0 && type < static_cast<int>(block.size()) ? block[type].game_prefab.get()
                                                                      : nullptr;
        },
        true);
    convert(
        "cwall",
        [this](int type) {
            return type >= 0 && type < static_cast<int>(items.size()) ? items[type].resetTo.get() : nullptr;
        },
        false);
}

void Builder::RestartMap() {
    // Pressed again while a restart is rebuilding, it starts over: the play slot, which only the end of a
    // restart writes, still holds the layout, and the map is built once.
    stopEditorRoutines();
    startRoutine(BuilderRestart());
}

Routine Builder::BuilderRestart() {
    Clear();
    if (SLite* gun = SLite::SL.get()) gun->ClearAll();
    co_await nextFrame();
    RoutineHandle load = startRoutine(Load(kPlaySlot, false));
    // Play must wait for the whole load, as it stores and converts whatever stands in the scene at
    // that moment.
    co_await waitFor(load);
    Play();
}

// Converts whatever has been built so far to play objects, without storing it and without leaving
// build mode.
void Builder::StopAll() {
    stopEditorRoutines();
    ResetBuildToPlay();
}

// Leaves the editor for the map viewer. With unsaved changes and no `force`, it only opens the
// dialog and changes nothing else.
void Builder::Back(bool force) {
    if (!saved && !force) {
        showWithParent(notSavedBack);
        return;
    }
    backed = true;
    // A load still running would go on building editor blocks into the map viewer and the next map.
    stopEditorRoutines();
    showLoader(false);
    Clear();
    BuilderOff();
    hideWithParent(notSavedBack);
    show(colliderUnder, false);
    if (PauseMenu* pm = PauseMenu::PM.get()) {
        pm->bld = false;
        pm->Maps();
    }
}

void Builder::BuilderOff() {
    fixSceneColliders(fixScene, false);
    setUnBuildShown(true, true);
    show(menuBuild, false);
    setEnabled(false);
    // The preview is destroyed and its reference dropped together, so the next entry starts
    // without one.
    if (demoPlace) scene()->destroy(demoPlace.get());
    demoPlace.reset();
}

void Builder::stopEditorRoutines() {
    stopAllRoutines();
    // A stopped load can no longer lower this flag itself; left set, it would make every later
    // Clear return early.
    isLoading = false;
}

std::vector<Entity*> Builder::liveTagged(const char* tag) const {
    std::vector<Entity*> out = scene()->findWithTag(tag);
    // A destroyed entity can still be found by tag for a while, so it is filtered out here.
    // Otherwise objects just cleared could be converted or destroyed a second time.
    std::erase_if(out, [](Entity* e) { return e->destroying(); });
    return out;
}

void Builder::destroyTagged(const char* tag) {
    for (Entity* e : liveTagged(tag))
        scene()->destroy(e);
}

// Empties the map of objects, debris and explosions. The undo history and the `saved` flag stay as
// they are, so callers that change slots reset the history themselves.
void Builder::Clear() {
    if (isLoading) return;
    objCounter = 0;
    if (objCountT) objCountT->text = "0";
    destroyTagged("Debries");
    destroyTagged("wall");
    destroyTagged("cwall");
    destroyTagged("Explosion");
}

void Builder::MapChangeWant(bool nxt) {
    if (saved) {
        MapChange(nxt);
        return;
    }
    // Remembers the direction while the dialog is open; GoMapChange uses it once the player
    // confirms.
    mov = nxt;
    showWithParent(notSaved);
}

void Builder::GoMapChange() {
    hideWithParent(notSaved);
    MapChange(mov);
}

void Builder::DismissDialogs() {
    hideWithParent(notSaved);
    hideWithParent(notSavedBack);
    hideWithParent(notSavedMaps);
}

// Closes one layer per call: with a dialog and the inventory both open, the first call closes the
// dialog and the second the inventory.
bool Builder::BackOutOfPanel() {
    for (const Ref<Entity>* dialog : {&notSaved, &notSavedBack, &notSavedMaps})
        if (*dialog && (*dialog)->activeInHierarchy()) {
            DismissDialogs();
            return true;
        }
    if (inventoryPanel && inventoryPanel->activeInHierarchy()) {
        CloseInventory();
        return true;
    }
    return false;
}

void Builder::MapChange(bool nxt) {
    // The slots form a ring: with maxlim 30, next from 29 goes to 0 and previous from 0 goes to
    // 29.
    if (nxt)
        curMap = curMap + 1 >= maxlim ? 0 : curMap + 1;
    else
        curMap = curMap - 1 < 0 ? maxlim - 1 : curMap - 1;
    // The load of the slot left is stopped before the clear, which it would refuse.
    stopEditorRoutines();
    Clear();
    // Undo steps refer to objects of the slot being left, so they must not survive into the next
    // one.
    clearHistory();
    startRoutine(Load(curMap, false));
    showSlot();
}

} // namespace destruct
