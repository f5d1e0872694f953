// The pause menu as widgets: side buttons, the game, graphics, custom and help pages, the confirmations.
#pragma once

namespace destruct {

class Entity;
class Scene;

/// Builds the pause menu under `canvas` (hidden until the back key or the HUD's menu button opens it) with
/// `Pausepress` on its root, the music, and the screen effects it switches (reusing effects already in the
/// scene). `playerRig` is the rig tagged "Player"; the touch controls, the movement stick and the launcher
/// are taken from the canvas and the rig when they are already built. Call it after the other interfaces so
/// the menu draws over them. Returns the menu's root widget.
Entity* buildPauseMenu(Scene& scene, Entity* canvas, Entity* playerRig);

} // namespace destruct
