// The weapon menu and the in-game weapon bar as widgets, bound to the launcher and the menu controller.
#pragma once

namespace destruct {

class Entity;
class Scene;

/// The template that holds the weapon catalogue: a `Weaponer` with the packs, guns and custom charge.
inline constexpr char kWeaponCatalogue[] = "weapons/catalogue";
/// The launcher template hung under the rig's camera.
inline constexpr char kLauncherTemplate[] = "weapons/launcher";

/// Clones the launcher under `camera` (an entity with a Camera) at the muzzle's offset and points its
/// zoom restore at that camera. Null when the template is missing (logged).
Entity* attachLauncher(Scene& scene, Entity* camera);

/// Builds, under `canvas`, the weapon bar "WeaponBar" (fire, place, weapon-menu button, bomb counter,
/// auto-fire switch and rate slider) and the hidden menu "WeaponMenu" (pack tabs, one panel of weapon
/// buttons per pack with their stats rows, the custom-charge panel, the marker and the play button). Adds
/// a `Weaponer` filled from the catalogue to `playerRig` and binds the launcher found under the rig.
/// Catalogue problems are logged naming the file and field. Returns "WeaponMenu". Every activation step
/// sees its references in place, whether the scene is being built or already runs.
Entity* buildWeaponMenu(Scene& scene, Entity* canvas, Entity* playerRig);

} // namespace destruct
