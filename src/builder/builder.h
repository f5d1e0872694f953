// Builder: the level editor on the player rig: build mode, map slots, map text, placement, inventory, undo.
#pragma once

#include "builder/build_catalogue.h"
#include "builder/match_rate.h"
#include "builder/text_build.h"
#include "maps/map_links.h"
#include "maps/map_text.h"
#include "platform/physics/collision.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"
#include "ui/pause_menu_editor.h"
#include "workshop/workshop_hooks.h"

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace destruct {

class Camera;
class Image;
class Text;
class Toggle;

/// One undoable change: the objects it took away and the ones it put in, each with its full pose, so an
/// undo brings back exactly what was there and a redo exactly what the change made. An object is known by
/// its number in the history, which follows it when a step builds it again.
struct EditStep {
    struct Placed {
        maptext::MapRecord record;
        int object = 0;
    };
    std::vector<Placed> removed;
    std::vector<Placed> added;
    int serial = 0;
};

/// One per scene, on the player rig; registered as `B` when first activated. Enabled from BuildStart to
/// BuilderOff, while the preview follows the aim.
class Builder : public Component, public MapFlowEditor, public PauseMenuEditor, public WorkshopEditor {
    DESTRUCT_COMPONENT(Builder)
  public:
    static inline Ref<Builder> B;
    static constexpr int kSlotCount = 30;
    static constexpr int kPlaySlot = -1;
    static constexpr int kRecordsPerFrame = 8;
    static constexpr size_t kUndoSteps = 200;
    static constexpr float kRayLength = 100;
    static constexpr float kPlacementHeight = 10;

    // Scene data: the interface and the parts of the scene the editor switches.
    std::vector<Ref<Entity>> unBuild; ///< hidden while editing; the first stays hidden after leaving
    Ref<Entity> menuBuild;            ///< the editor's interface, shown while editing
    Ref<Entity> notSaved;             ///< dialog: switching slots with unsaved changes
    Ref<Entity> notSavedBack;         ///< dialog: leaving with unsaved changes
    Ref<Entity> notSavedMaps;         ///< dialog: the pause menu's Maps while editing with unsaved changes
    Ref<Entity> mapchanger;           ///< the slot switcher, shown while editing
    Ref<Entity> fixScene;             ///< box collider used in play, mesh collider used while editing
    Ref<Entity> colliderUnder;        ///< the build floor, shown while editing
    Ref<Entity> typeDemo;             ///< decoration spun while the editor runs
    Ref<Text> loaderT;                ///< status text; its parent is the loader panel
    Ref<Text> cmapT;                  ///< slot text, "1/30"
    Ref<Text> objCountT;              ///< object counter text

    // Catalogues.
    std::vector<BuildObject> block;                 ///< block catalogue
    std::vector<InventoryItem> items;               ///< item catalogue
    std::vector<std::string> Mats;                  ///< material library names of the block materials
    std::vector<std::string> sMats;                 ///< one icon per material
    std::vector<std::shared_ptr<Material>> demoMat; ///< [0] the valid tint, [1] the invalid tint
    TemplateRef dirsPrefab;                         ///< direction arrows attached to every preview

    // Inventory and preview.
    Ref<Image> sDemo;                  ///< shows the current material's icon
    Ref<Entity> inventoryPanel;        ///< its second child holds the item grid, then the block grid
    Ref<Entity> curItem;               ///< the selection highlight
    Ref<Entity> OffsetPanel;           ///< the extra-offset sliders of free placement
    Ref<Toggle> smartBuildTgl;         ///< the placement-mode switch
    bool smartBuilder = true;          ///< smart placement (true) or free placement
    int curType = 0;                   ///< index of the chosen catalogue entry
    int curMat = 0;                    ///< index of the chosen block material in `Mats`
    bool blockPlacing = true;          ///< the chosen entry is a block (true) or an item
    Ref<Entity> demoPlace;             ///< the preview
    Quat objsRot;                      ///< the preview's rotation, given to every placed object
    Ref<Camera> cam;                   ///< the rig's camera; its forward axis is the aim
    std::optional<RaycastHit> HitInfo; ///< the aim's last hit

    // Placement.
    float extraOffsetX = 0, extraOffsetY = 0, extraOffsetZ = 0; ///< free placement's slider offsets
    bool uperrt = false, sidrt = false, cicrot = false;         ///< preview turned upright, sideways, round
    std::vector<bool> axrot{false, false, false};               ///< which of x, y, z the preview is turned on

    // Build mode and slots.
    bool saved = true;                       ///< the current slot holds no unsaved changes
    bool mov = false;                        ///< direction (next) of a slot switch waiting for confirmation
    bool backed = true;                      ///< the editor was last left with Back, or never entered
    int curMap = 0;                          ///< current slot, 0 to maxlim - 1
    int maxlim = kSlotCount;                 ///< number of slots
    int objLimit = 999999;                   ///< most objects the editor holds
    int objCounter = 0;                      ///< objects in the editor
    bool isLoading = false;                  ///< a slot load is running
    int frms = 0;                            ///< frame counter of the workshop panel's refresh
    std::array<float, 3> minPos{}, maxPos{}; ///< bounds of the last loaded map text

    // The workshop panel: one of the account's five server slots beside the local slot.
    using CompareObject = workshopmatch::CompareObject;
    static constexpr int kWorkshopSlots = 5;
    static constexpr int kUploadMin = 50, kUploadMax = static_cast<int>(maptext::kMaxRecords);
    Ref<Entity> workshopPanel;     ///< its second child is the panel's content
    Ref<Entity> workshopAgreement; ///< the agreement dialog
    Ref<Entity> workshopButton;    ///< the editor button that opens the panel
    Ref<Entity> previewCamera;     ///< its parent is scaled to the map
    Ref<Entity> matchRateWorning;  ///< warning before an upload replaces a rated map by a different one
    /// Slot "n/5", its rating, the match rate, record counts of the local slot and of `lastloadedmap`.
    Ref<Text> curWorkShopSlotT, ratingT, matchRateT, localPartsT, serverPartsT;
    Ref<Text> shareNoteT;      ///< what the local slot lacks before it can be uploaded; empty when it can
    Ref<Toggle> privateMapTgl; ///< on: the shown slot is private
    std::string eulaUrl;       ///< where the agreement's full text is read
    bool save = false;         ///< the next loaded map text is stored into the local slot
    int workshopSlot = 0;      ///< the shown workshop slot, 0 to 4
    std::string lastloadedmap; ///< the server copy last loaded or uploaded

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void update() override;
    void onDestroy() override;

    // Build mode.
    /// Enters build mode; while editing with unsaved changes it asks first (the pause menu's Maps).
    void BuildStart() override;
    bool placing() const override { return enabled(); }
    /// Enters build mode, or starts editing again from the map last played, without asking.
    void GoBuildStart();
    void Play();
    void ResetBuildToPlay() override;
    void RestartMap() override;
    void StopAll();
    void Back(bool force);
    void BuilderOff();
    void Clear() override;
    /// The clear button: clears as one undoable step, an unsaved change.
    void ClearMap();
    void MapChangeWant(bool nxt);
    void GoMapChange();
    void MapChange(bool nxt);
    /// Hides whichever unsaved-changes dialog is shown (the dialogs' stay button).
    void DismissDialogs();
    /// Closes an open unsaved-changes dialog, else the open inventory; false when neither was open.
    bool BackOutOfPanel();

    // Map text and slots.
    std::string GetCurrentMapString(const std::vector<Entity*>& walls) const;
    std::string GetCurrentMapString() const;
    Routine Save(int mapnum);
    void SaveMap();
    Routine Load(int mapnum, bool replaceCam);
    void LoadMap();
    Routine LoadFromString(std::string dataString, bool replaceCam, Ref<Entity> parentTr) override;
    void CopyMapToClipboard();
    void LoadMapFromClipBoard();
    Routine BuilderRestart();

    // Placement.
    Vec3 ObjectPosition(const RaycastHit& hit) const;
    Vec3 SmartPosition(const RaycastHit& hit) const;
    Vec3 SimplePosition(const RaycastHit& hit) const;
    /// Places the preview's object; when it cannot, `placeNote` and the status box say why.
    void SpawnBox();
    /// Why a placement now would be refused ("Overlaps a placed object", ...); empty when it would place.
    std::string placeRefusal() const;
    std::string placeNote; ///< why the last placement was refused; empty after one that placed
    static constexpr size_t kAreaMax = 400;
    /// Lays the chosen block in every free grid cell of the rectangle (or row) from one cell's position to
    /// another's, at the first one's height, as one undo step; returns how many were laid.
    int FillArea(Vec3 from, Vec3 to);
    /// Chooses the placed objects whose cells lie in the box between two cells (every height); returns
    /// how many. Delete, copy and move then act on them.
    int SelectArea(Vec3 from, Vec3 to);
    int selectionCount() const;
    /// Deletes the chosen objects as one undo step.
    void DeleteSelection();
    /// The chosen objects' map text to the clipboard; with none chosen, the whole map's.
    void CopySelection();
    /// Moves the chosen objects by whole metres along x and z, as one undo step.
    void MoveSelection(int dx, int dz);
    /// The placed object under the aim (directly or through a snap face), or null.
    Entity* aimedObject() const;
    /// The aimed object's position, else where the preview stands.
    Vec3 aimedCell() const;
    /// The preview's position now, where the next block would go.
    Vec3 previewPosition() const;
    /// The preview follows the aim now (a click reads it before the frame's update).
    void trackAim() { movePreview(); }
    void DeleteBox();
    void BlockDead();
    void RotateByAxis(int ax);
    void ExtraOffsetX(float v) { extraOffsetX = v; }
    void ExtraOffsetY(float v) { extraOffsetY = v; }
    void ExtraOffsetZ(float v) { extraOffsetZ = v; }
    /// Aims as if the camera ray hit `point` with surface `normal` (scripts and tests); the camera aims
    /// again after AimCamera or the next build-mode entry.
    void AimAt(float x, float y, float z, float nx, float ny, float nz);
    void AimCamera() { aimOverride_.reset(); }

    // Inventory.
    Routine SetUp();
    void SwitchInventory();
    void CloseInventory();
    void SetInventoryItem(int id);
    void SetInventoryBlock(int id);
    void MaterialChange(bool nxt);
    void SmartBuilder(bool stat);

    // Undo and redo of placement, deletion, clear and paste; one history per slot.
    void Undo();
    void Redo();
    size_t undoCount() const { return undo_.size(); }
    size_t redoCount() const { return redo_.size(); }

    // Workshop panel.
    void Workshop() override;
    Routine StartWorkShop();
    void AcceptZBA();
    void DeclineZBA();
    void CloseWorkshop();
    void LoadMapWorkshop(bool saveit);
    void LoadMapWorkshopString(const std::string& str, const std::string& ratingstr) override;
    void SetAvailabiliteis(const std::string& avs) override;
    void ChangePrivateStatus(bool status);
    void TogglePrivate(bool status);
    void SwitchWorkshopMap(bool next);
    void WantUploadWorkshop();
    void UploadMapWorkshop(bool reset) override;
    void UpdateMatchRate() override;
    static float CheckMapMatch(const std::string& newmap, const std::string& oldmap) {
        return workshopmatch::CheckMapMatch(newmap, oldmap);
    }
    void UpdatePartsWorkshop();
    /// "N more blocks to share this map" below the upload floor, the excess above the ceiling, else empty.
    static std::string shareNote(int records);
    void CheckWrokshopAvalability();
    void PlaceWorkshopCamera();
    void EULAview();
    /// The stored local slot string ("Map" + curMap), empty when absent.
    std::string localSlotText() const;

    /// The ray of preview tracking, placing and deleting.
    std::optional<RaycastHit> castAim() const;

  private:
    struct AimRay {
        Vec3 origin, direction;
    };
    std::optional<AimRay> aimOverride_;
    std::deque<EditStep> undo_, redo_;
    int lastSerial_ = 0;
    int pasteStep_ = 0; ///< the undo step the next clipboard build files its objects under
    std::unordered_map<int, Ref<Entity>> historyObjects_; ///< an object's number to the entity it is now
    std::unordered_map<const Entity*, int> historyNumbers_;
    int lastNumber_ = 0;
    std::vector<Ref<Entity>> selection_;
    std::vector<Entity*> selected() const;
    std::weak_ptr<TextBuild> editorBuild_; ///< the map text being built into the editor, while it runs

    void showCounter();
    void setStatus(const std::string& text, bool bold);
    void showLoader(bool shown);
    /// Says on the loader line, for 2 real seconds, that a text of `records` records is too big to build.
    Routine refuseMapText(size_t records);
    void showSlot();
    void setUnBuildShown(bool shown, bool keepFirstHidden);
    void movePreview();
    void refusePlacement(const std::string& why);
    Routine hideNoteLater(std::string why);
    void tintPreview(float height);
    void newPreview(const TemplateRef& look, const std::string& texture);
    Entity* buildObject(const maptext::MapRecord& record, Entity* parent);
    /// Builds the next record of the text, or ends the build at a bad record or the end.
    void buildNextRecord(TextBuild& build);
    /// What follows the last record: the workshop's store and camera, the counter.
    void endBuild(TextBuild& build);
    /// Builds what is left of the editor's running map text at once.
    void finishBuild();
    /// Stops the editor's running map text where it stands.
    void dropBuild();
    /// Ends every timed routine of the editor, a slot load among them.
    void stopEditorRoutines();
    maptext::MapRecord recordOf(const Entity& e) const;
    std::shared_ptr<Material> blockMaterial(int m) const;
    void moveHighlight(int grid, int button);
    void showMaterialIcon();
    /// Files the step; returns its serial.
    int pushStep(EditStep step);
    EditStep* stepWithSerial(int serial);
    /// The object's number in the history, given on first sight.
    int historyNumber(Entity& e);
    Entity* historyObject(int number) const;
    void clearHistory();
    void applyStep(EditStep& step, bool forward);
    std::vector<EditStep::Placed> snapshotAll();
    void destroyTagged(const char* tag);
    /// Active entities with the tag that are not on their way out this frame.
    std::vector<Entity*> liveTagged(const char* tag) const;
};

} // namespace destruct
