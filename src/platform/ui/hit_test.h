// Hit-testing: which widgets lie under a screen point, topmost first.
#pragma once

#include "platform/core/vec2.h"

#include <vector>

namespace destruct {

class Entity;
class Scene;

/// Widgets that take touches (an enabled Graphic with raycastTarget, or a Selectable) under `screen`
/// (pixels), topmost first: higher canvas sortingOrder first, then later in the tree (drawn later) first.
/// Only entities active in the scene count. Valid until the scene changes.
std::vector<Entity*> hitTestAll(Scene& scene, Vec2 screen);
/// The topmost of those, or null.
Entity* hitTest(Scene& scene, Vec2 screen);

} // namespace destruct
