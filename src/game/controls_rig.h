// The touch controls as widgets: look area, movement stick, look joystick, switches, hint and tutorial.
#pragma once

namespace destruct {

class Entity;
class Scene;

/// Builds the on-screen controls under `canvas` and adds the look, movement, keyboard and hint components to
/// `playerRig` (the entity tagged "Player" that carries the camera; an existing LookRotator is reused).
/// Returns the controls' root widget, the entity a menu hides to take the controls away; its TouchLayout
/// shows the sticks and their switches only where there is touch. Safe to call while
/// the scene is being built or while it runs: every activation step sees its references in place.
Entity* buildControlsRig(Scene& scene, Entity* playerRig, Entity* canvas);

/// The first tutorial's name; its progress is stored under this name followed by "Tut".
inline constexpr char kControlsTutorialName[] = "Controls";

} // namespace destruct
