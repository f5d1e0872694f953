// The map flow's narrow view of the pause menu, the HUD, the level editor and the workshop client.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

#include <string>

namespace destruct {

class Entity;

/// A class-wide link to the one implementation of an interface; it reads as null once the component that
/// set it is gone, so a reloaded scene never reaches a dead controller.
template <class I> class MapLink {
  public:
    /// `owner` is the component that implements `impl` (usually the same object).
    void set(Component& owner, I& impl) {
        owner_.reset(&owner);
        impl_ = &impl;
    }
    void clear() {
        owner_.reset();
        impl_ = nullptr;
    }
    I* get() const { return owner_ ? impl_ : nullptr; }
    /// The component behind the link, for stopping its timed routines; null when unset.
    Component* owner() const { return owner_.get(); }

  private:
    Ref<Component> owner_;
    I* impl_ = nullptr;
};

/// What the map flow reads from and asks of the pause menu.
class MapFlowPauseMenu {
  public:
    virtual ~MapFlowPauseMenu() = default;
    /// The chosen game-speed setting (`gams`).
    virtual float chosenGameSpeed() const = 0;
    /// World gravity = (0, -frc squared, 0), and the gravity slider follows.
    virtual void SetGravity(float frc) = 0;
    /// The `bld` flag: an editor map is being edited or played.
    virtual bool editorActive() const = 0;
    /// The player set the gravity with the slider or a preset: it then wins over maps and environments.
    virtual bool gravityByHand() const { return false; }

    /// Set by the pause menu in its start-up pass.
    static inline MapLink<MapFlowPauseMenu> link;
    /// `gams` before the pause menu has run its start-up pass; the map flow reads the record's stored
    /// setting instead, so this shows only where there is no settings record.
    static constexpr float kDefaultGameSpeed = 0.25f;
};

/// What the map flow reads from the HUD.
class MapFlowHud {
  public:
    virtual ~MapFlowHud() = default;
    /// The HUD's pause switch is on.
    virtual bool isPaused() const = 0;

    static inline MapLink<MapFlowHud> link;
};

/// What the map flow asks of the level editor; its timed routines are stopped through the link's owner.
class MapFlowEditor {
  public:
    virtual ~MapFlowEditor() = default;
    /// Destroys the active entities tagged "Debries", "wall", "cwall" and "Explosion".
    virtual void Clear() = 0;
    /// Restarts the editor map being played.
    virtual void RestartMap() = 0;
    /// Builds the objects of a map text under `parentTr`, a few records a frame; the caller owns the
    /// routine, so stopping the caller's routines stops the build where it stands.
    virtual Routine LoadFromString(std::string dataString, bool replaceCam, Ref<Entity> parentTr) = 0;
    /// Turns the built editor objects into their play versions.
    virtual void ResetBuildToPlay() = 0;

    static inline MapLink<MapFlowEditor> link;
};

/// What the map flow asks of the workshop client; its timed routines are stopped through the link's owner.
class MapFlowWorkshop {
  public:
    virtual ~MapFlowWorkshop() = default;
    /// Hides the rating panel of a community map.
    virtual void hideRatingPanel() = 0;
    /// Asks the server how many community maps there are (the scene start does this once).
    virtual void requestCommunityMapCount() = 0;
    /// Asks the server for a community map at or from slot `startFrom`; the reply comes back through
    /// `WorkshopMapFlow`.
    virtual void requestCommunityMap(int startFrom) = 0;
    /// Tells the player something went wrong with a community map, in the client's status line.
    virtual void showProblem(const std::string& text) = 0;

    static inline MapLink<MapFlowWorkshop> link;
};

} // namespace destruct
