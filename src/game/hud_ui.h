// The heads-up display as widgets: menu button, pause switch, speed slider, hide-all, statistics, crosshair.
#pragma once

namespace destruct {

class Entity;
class Scene;

/// Builds the HUD under `canvas` and adds `HUDController` to `playerRig` (the rig tagged "Player"). The
/// speed slider, crosshair and restart button start hidden or shown as stored. Links the HUD with the pause
/// menu's switches when the menu is already built (either may come first). Returns the HUD's root widget.
Entity* buildHud(Scene& scene, Entity* canvas, Entity* playerRig);

/// Gives the HUD and the statistics their switches on the menu's game page, and the menu the HUD's speed
/// slider. Does nothing until both are in the scene; the second builder's call does the work.
void linkHudAndMenu(Scene& scene);

} // namespace destruct
