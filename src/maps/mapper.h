// Mapper: which map is in the scene, the map viewer, play, back, restart, editing and the environments.
#pragma once

#include "explosions/terrain_controller.h"
#include "maps/enviroment_preset.h"
#include "maps/map_pack_so.h"
#include "maps/workshop_map_flow.h"
#include "platform/scene/component.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/text.h"

#include <string>
#include <vector>

namespace destruct {

/// Lives on the player rig. The current map is a clone of a catalogue template built at (0, 10, 0); the
/// viewer keeps the map in play inactive (`lastmap`) while a fresh preview (`cmap`) is shown, and either
/// plays the preview or brings the kept map back with its damage.
class Mapper : public Component, public WorkshopMapFlow {
    DESTRUCT_COMPONENT(Mapper)
  public:
    /// The map flow of the running scene, set at activation.
    static inline Ref<Mapper> M;
    /// Where every map is built.
    static constexpr Vec3 kMapPosition{0, 10, 0};

    bool inuse = false;  ///< the map viewer is open
    Ref<Entity> cmap;    ///< the map in the scene: in play, or the preview while viewing
    Ref<Entity> lastmap; ///< the map in play when the viewer opened, kept inactive meanwhile
    Ref<Entity> menubat; ///< in-play menu buttons
    Ref<Entity> guncontrols;
    Ref<Entity> playercontrols;
    Ref<Entity> MapUI; ///< the viewer's interface
    Ref<Entity> previewCam;
    Ref<Entity> backBut; ///< the viewer's back button; names the environment it returns to when another shows
    std::vector<MapPackSO> mappacks;
    Ref<Text> mapT; ///< "map number/maps in pack"
    Vec3 stpos;     ///< the rig's start pose, taken in the start step
    Quat strot;
    Vec3 pauspos; ///< the rig's pose when the viewer opened
    Quat pausrot;
    Ref<TerrainController> tc; ///< the shown terrain's height snapshot, if it has one
    Ref<Dropdown> terrainTypeDD;
    std::vector<EnviromentPreset> enviroments;
    int cpack = 0;   ///< selected pack
    int cmapnum = 0; ///< selected map within the pack
    int lastTer = 0; ///< environment shown
    int playTer = 0; ///< environment of the map in play
    Ref<Entity> internetCheck;
    // Community maps: a text of 6 or more characters means a workshop map is selected.
    std::string randomMapString;
    std::string ownerName;
    int randMapid = -1;
    int lastRandom = -1;
    int maxMaps = 0;
    int tries = 0;

    void visitFields(FieldVisitor& v) override;
    /// Finds the terrain controller of the ground, selects the stored environment and registers as M.
    void awake() override;
    /// Takes the start pose, steps the rig back 10 m, starts the first build and applies the game speed.
    void start() override;
    void onDestroy() override;

    /// Opens the viewer on a fresh preview of the selected map, keeping the map in play aside.
    void MapViewer();
    /// Next or previous map of the pack, wrapping.
    void MapSwitch(bool next);
    /// First map of another pack.
    void SwitchPack(int newpack);
    /// Plays the map in the scene and brings back the in-play interface.
    void Play();
    /// Drops the preview and resumes the kept map.
    void Back();
    /// Clears the stage for the level editor.
    void BuildMod();
    /// Rebuilds the current map (a routine: the old one is gone a frame before the new one appears).
    void RestartCurrentMap();
    /// Stops this class's routines and applies the stored physics quality at once; a first map not yet
    /// built is still built when its time comes.
    void PausePress();
    /// Shows environment ternum: its terrain and sky.
    void SetTerrainTo(int ternum);
    int getCurrentTerrainID() const { return playTer; }
    /// true shows the viewer's interface and hides the in-play one; false the other way round.
    void Deactivate(bool deact);
    /// Replaces `cmap` by a new instance of the selection; the argument is not used.
    void GoScene(bool blockmap = false);

    /// 0.5 s of real time, then the first map is built with physics quality 1.
    Routine Starter();
    /// 0.75 s of real time, then the stored physics quality returns.
    Routine PhysicsLower();
    /// The steps of RestartCurrentMap.
    Routine RestartRoutine();

    // Community maps from the workshop.
    static constexpr char kCommunityRootPrefix[] = "Map_by:";
    static constexpr int kRedraws = 5;
    void MaxRandomValue(int val) override;
    void SetStartValue(int value) { randMapid = value; }
    /// Asks the workshop for the drawn slot (or for the count first, when none is drawn yet).
    void RandomMap();
    void LoadedMap(const std::string& mapString, const std::string& ownerName) override;
    /// At most two fallback requests (the middle slot, then slot 1) until a build succeeds.
    void NoMapsAvailable() override;
    /// Builds a community map under a new "Map_by:" root at (0, 10, 0) and turns it to play.
    Routine RandomMapPrepare(std::string mapString);

    /// The chosen game-speed setting of the pause menu (0.25 until it has run its start-up pass).
    static float gams();
    /// A community map is selected: restart and the viewer rebuild it from its text.
    bool communityShown() const;

  private:
    void showMapNumber();
    void labelBack();
    void showLauncher(bool on);
    /// On a change of environment: the player's own gravity if set by hand, else the map's, the
    /// environment's, or Earth's.
    void applyGravity();
    int gravityTer_ = -1; ///< the environment whose gravity was last applied
    /// The Starter's build after `delay` real seconds.
    Routine firstBuild(double delay);
    double firstBuildAt_ = 0; ///< real time at which the first map is built
    RoutineHandle starter_;
    void stopLinkedRoutines();
    /// Draws a slot from 1 to maxMaps (1 when there are none).
    int drawSlot() const;
    /// Community maps in a row that left nothing standing; each asks for the next one, up to a limit.
    int failedBuilds_ = 0;
    int askedSlot_ = 0; ///< the community slot last asked for, shown with the map it brings
    void askForMap(int slot);
    int mapsInPack() const;
};

} // namespace destruct
