// Builder: the inventory set-up and grids, the preview of the chosen entry, materials and placement mode.
#include "builder/builder.h"

#include "builder/placable.h"
#include "destruction/destructer.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/store/pref_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/toggle.h"

namespace destruct {

namespace {

// The presence of this key is the setting: SetUp only asks whether it exists, so a store without
// it means smart placement is on.
constexpr char kNoSmartBuilder[] = "NoSmartBuilder";
constexpr int kItemGrid = 0;
constexpr int kBlockGrid = 1;

/// The grid of the inventory panel: its second child holds the item grid, then the block grid.
Entity* gridOf(const Ref<Entity>& panel, int grid) {
    if (!panel) return nullptr;
    Entity* grids = panel->transform().child(1);
    return grids ? grids->transform().child(static_cast<size_t>(grid)) : nullptr;
}

// A negative index is refused before the cast, since -1 as size_t would become a huge child
// number.
Entity* buttonOf(const Ref<Entity>& panel, int grid, int index) {
    Entity* g = gridOf(panel, grid);
    return g && index >= 0 ? g->transform().child(static_cast<size_t>(index)) : nullptr;
}

} // namespace

Routine Builder::SetUp() {
    co_await endOfFrame();
    smartBuilder = !PrefStore::current().has(kNoSmartBuilder);
    // The toggle is set silently, so its listeners don't run; the SmartBuilder call that follows
    // applies the mode once, including the offset panel.
    if (smartBuildTgl) smartBuildTgl->setIsOnWithoutNotify(smartBuilder);
    SmartBuilder(smartBuilder);
    if (!cam) cam = entity().getInChildren<Camera>(true);
    showMaterialIcon();
    if (curItem) curItem->setActive(false);
    // Fits one grid to its catalogue. With 5 buttons and 3 entries, buttons 0 to 2 are shown with
    // their sprite and a listener, while 3 and 4 are hidden. Entries beyond the last button get no
    // button.
    auto fill = [this](int grid, size_t count, auto spriteOf, auto choose) {
        Entity* g = gridOf(inventoryPanel, grid);
        if (!g) return;
        for (size_t i = 0; i < g->transform().childCount(); ++i) {
            Entity* b = g->transform().child(i);
            b->setActive(i < count);
            if (i >= count) continue;
            if (Entity* icon = b->transform().child(0))
                if (auto* img = icon->get<Image>()) img->sprite = spriteOf(i);
            if (auto* button = b->get<Button>()) {
                // The index is copied into id and captured by value, so each button keeps its own
                // number after the loop has moved on.
                int id = static_cast<int>(i);
                button->onClick.addListener(*this, [this, id, choose] { (this->*choose)(id); });
            }
        }
    };
    fill(
        kItemGrid, items.size(), [this](size_t i) { return items[i].sprite; }, &Builder::SetInventoryItem);
    moveHighlight(kBlockGrid, 0);
    fill(
        kBlockGrid, block.size(), [this](size_t i) { return block[i].sprite; }, &Builder::SetInventoryBlock);
    CheckWrokshopAvalability();
}

// One highlight serves both grids: giving it a new parent takes it off the button that had it. If
// the index has no button, it stays where it was.
void Builder::moveHighlight(int grid, int index) {
    Entity* b = buttonOf(inventoryPanel, grid, index);
    if (curItem && b) curItem->transform().setParent(b, false);
}

void Builder::SwitchInventory() {
    if (!inventoryPanel) return;
    const bool shown = !inventoryPanel->activeSelf();
    inventoryPanel->setActive(shown);
    // SetUp switches the highlight off, so this branch runs on the first opening. The test has to
    // come after the panel is shown, because under a hidden panel activeInHierarchy would be false
    // every time.
    if (shown && curItem && !curItem->activeInHierarchy()) {
        // The Builder is passed as a parameter and not captured: a coroutine copies its parameters
        // into its frame, while captures live in the lambda object, which is gone when the routine
        // resumes.
        auto highlight = [](Builder* self) -> Routine {
            co_await endOfFrame();
            if (self->curItem) self->curItem->setActive(true);
            self->moveHighlight(kBlockGrid, 0);
        };
        startRoutine(highlight(this));
    }
}

void Builder::CloseInventory() {
    if (inventoryPanel) inventoryPanel->setActive(false);
}

// Replacing an existing preview keeps objsRot, so the chosen turn carries over to the next entry.
// With no preview to replace, the rotation starts again from identity.
void Builder::newPreview(const TemplateRef& look, const std::string& texture) {
    if (demoPlace) {
        scene()->destroy(demoPlace.get());
        demoPlace.reset();
    } else {
        objsRot = Quat{};
    }
    // Both tints get the texture, so the preview keeps the look of the piece whether it is shown
    // as valid or invalid.
    for (auto& tint : demoMat)
        tint->mainTexture = texture;
    const Template* t = look.get();
    if (!t) return;
    // The position is only a starting point; movePreview puts the preview at the aim once a ray
    // hits something.
    Entity* preview = scene()->instantiate(*t, {0, 10, 0}, objsRot);
    demoPlace = preview;
    if (const Template* dirs = dirsPrefab.get()) scene()->instantiate(*dirs, {0, 10, 0}, Quat{}, preview);
}

void Builder::SetInventoryItem(int id) {
    log::debug("Item:" + std::to_string(id));
    if (id < 0 || id >= static_cast<int>(items.size())) return;
    blockPlacing = false;
    moveHighlight(kItemGrid, id);
    curType = id;
    newPreview(items[static_cast<size_t>(id)].prefab, items[static_cast<size_t>(id)].texture);
    // demoPlace is empty here if the entry has no template. curType has already changed by then,
    // and SpawnBox refuses to place without a preview.
    if (!demoPlace) return;
    if (auto* r = demoPlace->get<MeshRenderer>())
        r->setSharedMaterial(demoMat[0]);
    else if (auto* p = demoPlace->get<Placable>())
        p->RefreshChilds(demoMat[0], demoMat[1]);
    // Saving and deleting find editor objects by the tags "wall" and "cwall", so the preview must
    // not carry either of them.
    demoPlace->setTag("Untagged");
}

void Builder::SetInventoryBlock(int id) {
    log::debug("Block:" + std::to_string(id));
    if (id < 0 || id >= static_cast<int>(block.size())) return;
    blockPlacing = true;
    moveHighlight(kBlockGrid, id);
    curType = id;
    auto mat = blockMaterial(curMat);
    newPreview(block[static_cast<size_t>(id)].game_prefab, mat ? mat->mainTexture : std::string());
    if (!demoPlace) return;
    Entity& p = *demoPlace;
    // The play version as a ghost: it must not break, fall or push anything.
    if (auto* d = p.get<Destructer>()) scene()->destroy(d);
    if (auto* body = p.get<Rigidbody>()) body->isKinematic = true;
    if (auto* box = p.get<BoxCollider>()) box->isTrigger = true;
    if (auto* mesh = p.get<MeshCollider>()) mesh->isTrigger = true;
    if (auto* r = p.get<MeshRenderer>()) r->setSharedMaterial(demoMat[0]);
    // tintPreview and SpawnBox ask Placable whether the spot is free, and treat a preview without
    // one as free.
    if (!p.get<Placable>()) p.add<Placable>();
    p.setTag("Untagged");
}

void Builder::MaterialChange(bool nxt) {
    const int n = static_cast<int>(Mats.size());
    if (n == 0) return;
    // Wraps at both ends: with 3 materials, next from 2 gives 0 and previous from 0 gives 2.
    curMat = nxt ? (curMat + 1 >= n ? 0 : curMat + 1) : (curMat - 1 < 0 ? n - 1 : curMat - 1);
    if (auto mat = blockMaterial(curMat))
        for (auto& tint : demoMat)
            tint->mainTexture = mat->mainTexture;
    showMaterialIcon();
}

void Builder::showMaterialIcon() {
    if (!sDemo) return;
    // The icon list may be shorter than Mats; the previous icon then stays.
    if (curMat < static_cast<int>(sMats.size())) sDemo->sprite = sMats[static_cast<size_t>(curMat)];
}

void Builder::SmartBuilder(bool stat) {
    smartBuilder = stat;
    if (OffsetPanel) OffsetPanel->setActive(!stat);
    if (!stat)
        PrefStore::current().setString(kNoSmartBuilder, "");
    else
        PrefStore::current().remove(kNoSmartBuilder);
}

} // namespace destruct
