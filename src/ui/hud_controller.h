// HUDController: the heads-up display's pause switch, game-speed slider, crosshair, restart button, hide-all.
#pragma once

#include "maps/map_links.h"
#include "platform/scene/component.h"

#include <vector>

namespace destruct {

class Image;
class Toggle;

/// Lives on the player rig. Its pause switch is independent of the pause menu, which re-applies it when
/// it closes; hide-all hides `hudhide` and fades `hudimg` to a tenth of their opacity.
class HUDController : public Component, public MapFlowHud {
    DESTRUCT_COMPONENT(HUDController)
  public:
    /// The HUD of the running scene, set at activation.
    static inline Ref<HUDController> HUD;

    std::vector<Ref<Entity>> hudhide; ///< what hide-all hides
    Ref<Entity> hudGS;                ///< the game-speed slider's entity
    Ref<Entity> crosshair, restartBut;
    Ref<Toggle> gamspeedTgl, crosshairTgl, restartButTgl; ///< the settings switches of the three items
    std::vector<Ref<Image>> hudimg;                       ///< images faded by hide-all
    std::vector<float> imgA;                              ///< each image's normal opacity
    bool paused = false;                                  ///< the pause switch is on
    /// The weapon and play bars: without the touch layout, hide-all hides them too and keeps them hidden
    /// while it lasts, so only the way back stays.
    std::vector<Ref<Entity>> barhide;

    void visitFields(FieldVisitor& v) override;
    /// Registers as HUD and takes each image's opacity.
    void awake() override;
    /// Shows the game-speed slider, crosshair and restart button as their keys say, and sets the switches.
    void start() override;

    /// Keeps the bars hidden that their menus showed again while everything is hidden.
    void lateUpdate() override;

    bool isPaused() const override { return paused; }
    /// Stops time (true) or restarts it at the speed slider's value (false).
    void PauseTime(bool pause);
    /// Re-applies the current switch state.
    void unPause();
    /// The speed slider: applies the speed unless paused (the slider's value applies when the pause ends).
    void SetGameSpeed(float spd);
    /// Settings switches: show or hide the item and persist the choice.
    void HUDSpeed(bool stat);
    void Crosshair(bool stat);
    void RestrartButton(bool stat);
    /// Hide-all: false hides and fades, true shows and restores the opacities.
    void HUDstat(bool stat);
    /// The restart button as its key says (an editor map started playing).
    void ResertBuilderUI();

  private:
    float sliderSpeed() const;
    void hideBars();

    bool allHidden_ = false;
    std::vector<bool> barsWanted_; ///< each bar's own state to give back when everything shows again
};

} // namespace destruct
