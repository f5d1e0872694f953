// The level editor's widgets and scene parts: the Build button, the editor bar, inventory, loader, dialogs.
#pragma once

namespace destruct {

class Entity;
class Scene;

/// Adds `Builder` to `playerRig` with the editor catalogues and builds its interface under `canvas`, the
/// build plate and the Build button. Call after the HUD and the weapon menu exist.
void buildEditor(Scene& scene, Entity* canvas, Entity* playerRig);

} // namespace destruct
