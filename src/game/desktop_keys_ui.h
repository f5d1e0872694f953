// The desktop's keys and clicks bound to the launcher, the weapon menu, the map viewer and restart.
#pragma once

namespace destruct {

class Entity;
class Scene;

/// Adds DesktopControls to `playerRig` (zooming its camera) and gives its keys their meaning in the game
/// scene: Space and clicks fire, Tab opens and closes the weapon menu, M the map viewer, R restarts and
/// 1 to 9 arm a weapon of the armed pack. `blockers` own the input while shown (the pause menu, the
/// welcome hint). Links the settings' "Touch controls" switch to the touch layout.
void bindDesktopKeys(Scene& scene, Entity* playerRig);

} // namespace destruct
