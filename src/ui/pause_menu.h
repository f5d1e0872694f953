// PauseMenu: the pause screen, its pages, and the handlers of nearly every game and graphics setting.
#pragma once

#include "maps/map_links.h"
#include "platform/core/math.h"
#include "platform/scene/component.h"

#include <string>
#include <vector>

namespace destruct {

class AudioSource;
class Camera;
class Dropdown;
class MoveJoystick;
class OptionSelector;
class Slider;
class Toggle;
struct StoredSetting;

/// Lives on the menu entity, which is shown only while the game is paused; `Pausepress` on its parent
/// opens and closes it and runs `Begin` at the start of the scene. Every handler changes the settings
/// record (or the scene) and writes its preference key at once, except the values written on closing.
class PauseMenu : public Component, public MapFlowPauseMenu {
    DESTRUCT_COMPONENT(PauseMenu)
  public:
    /// The menu of the running scene, set by the start-up pass.
    static inline Ref<PauseMenu> PM;
    /// Where `GamePage` goes when the "GamePage" preference holds no address.
    static constexpr char kDefaultGamePage[] = "https://destruct.example.org/games";

    bool bld = false;                           ///< the level editor is active (set by the editor)
    Ref<Entity> controls;                       ///< the touch controls, hidden while paused
    Ref<Entity> body;                           ///< the player's body
    std::vector<Ref<Camera>> cams;              ///< extra cameras that follow the field of view
    Ref<Camera> mapcam;                         ///< a camera disabled while paused (optional)
    Ref<AudioSource> Ms;                        ///< the music
    Ref<Entity> Player;                         ///< the player rig
    Ref<Entity> help, graph, game, Prosettings; ///< help, graphics and game pages, custom graphics panel
    Ref<Entity> gun;                            ///< the launcher's entity
    std::vector<Ref<Slider>> Sound;             ///< [0] effects volume, [1] music volume
    Ref<Entity> deskquite, menuquite;           ///< quit and back-to-menu confirmations
    Ref<Entity> pausepresser;                   ///< carries the back-key handler
    Ref<Toggle> EVisTgl, CDmgTgl, ExLightTgl, addDebTgl, smokeTgl, velcroTgl, instantSpeedTgl,
        InterpolationTgl;
    Ref<Toggle> AOTgl, vignetteTgl, blurTgl, hightFPSTgl;
    Ref<Slider> hudGS; ///< the HUD's game-speed slider
    Ref<Slider> GSsld; ///< the menu's game-speed slider
    Ref<Slider> debsLvlSlid, debsLimSld, PQsld, GravitySld, ScatSld, SensSld, FOVsld;
    float gams = 0.25f;                      ///< the chosen game-speed setting, applied on closing
    Ref<MoveJoystick> jostick;               ///< the movement stick
    std::vector<Ref<Entity>> jostickVarious; ///< the stick's look in each mode, one shown at a time
    Quat pausRot;                            ///< the rig's rotation when the menu opened
    Ref<OptionSelector> jostTypeSel;         ///< the stick-mode choice
    Ref<OptionSelector> explPackSel;         ///< the explosion effect set choice
    // Graphics page.
    Ref<Dropdown> drpdnQS, drpdnQS2; ///< quality level on the page and in the custom panel; 6 is custom
    Ref<Dropdown> drpdnAA, drpdnTQ, drpdnSQ; ///< anti-aliasing, texture and shadow options
    Ref<Slider> drpdnUTS, drpdnSD;           ///< texture upload time slice (ms), shadow distance (m)
    Ref<Entity> ambientOcclusion, vignette, blurEffect; ///< screen effects, active when on

    void visitFields(FieldVisitor& v) override;
    /// While open the music follows the music volume, so it tracks the slider as it is dragged.
    void update() override;

    // Menu flow.
    void Begin();
    void Pause();
    void Contine();
    void Contin();
    void GameSettings();
    void Help();
    void Maps();
    void Weaponry();
    void confdesk();
    void confmenu();
    void cancle();
    void desk();
    void menu();
    void ReScene();
    void GamePage();
    /// The address `GamePage` opens: the "GamePage" preference, else the default.
    static std::string gamePageAddress();

    // Switches; each writes its presence flag at once.
    void ToggleVisExplosion(bool stat);
    void ToggleCollisionDamage(bool stat);
    void DynamicDestructions(bool enable);
    void LightExpl(bool stat);
    void AdditDeb(bool stat);
    void SmokeToggle(bool stat);
    void VelcroToggle(bool stat);
    void InstantSpeedChange(bool stat);
    /// Slow motion only once a shot explodes (on), or all the time (off).
    void ImpactSlowMotion(bool stat);
    void InterpolationToggle(bool stat);

    // Values.
    void DebriesAmount(float amt);
    void DebrisLimit(float newval);
    void PhysQualSpeed(float speed);
    void SetExplosionPack(int pack);
    void Explos(int i);
    void GameSpeed(float speed);
    void FXvol(float newvol);
    void Musvol(float newvol);
    void FOV(float newvallue);
    void Sensetivity(float speed);
    void Scatter(float newscat);
    void SliderGravity(float frc);
    /// The gravity slider moved by the player: as SliderGravity, and the choice then holds.
    void HandGravity(float frc);
    void SetGravity(float frc) override;
    void DefaultGravity(bool Earthed);
    void SetJostType(int tp);
    void ClearDebr(bool j);

    // Graphics.
    void Quality();
    void Quality2();
    void GraphicSettings();
    void ProSetChange();
    void AA();
    void TQ();
    void ShadQual();
    void UTS();
    void ShadDist();
    void AmbientOcclusion(bool stat);
    void Vignette(bool stat);
    void Blur(bool stat);
    void HightFPS(bool stat);

    // What the map flow reads.
    float chosenGameSpeed() const override { return gams; }
    bool editorActive() const override { return bld; }
    bool gravityByHand() const override { return gravityByHand_; }

  private:
    /// Stores the player's chosen game speed over the 0 the open menu stored, before the game is left.
    void keepPlayersSpeed() const;
    /// The canvas the menu's controls (and the other screens') hang under.
    Entity* canvasEntity() const;
    /// Puts a value of the setting on its control without raising its event.
    void showSetting(const StoredSetting& s, float storeValue);
    /// The look rotator and a ready-made mouse look turn at the look sensitivity.
    void giveLookSensitivity();
    bool gravityByHand_ = false;
    Camera* playerCamera() const;
    void hidePages();
};

} // namespace destruct
