// The start view of a map: the pose that shows the whole map, computed from where its pieces stand.
#pragma once

#include "platform/core/math.h"

#include <optional>

namespace destruct {

class Entity;

struct StartView {
    Vec3 position;
    Quat rotation;
};

/// A view from the map's front (its -Z side) pitched `pitch` degrees down at the middle of the box
/// `min`..`max`, at the distance where the box's corners fill `fill` of the view height, take at most 90 %
/// of its width and keep off its edges (vertical field of view `fov` degrees, `aspect` width / height).
StartView startViewFor(Vec3 min, Vec3 max, float fov, float aspect, float pitch = 8, float fill = 0.6f);

/// The world box around every piece of `map` that has a collider, each taken as a metre cube; empty for
/// a map without pieces.
std::optional<std::pair<Vec3, Vec3>> mapBounds(Entity& map);

/// Puts the player's rig at `map`'s start view for the current window and field of view, and makes it the
/// look's new base; false (rig left alone) for a map without pieces.
bool placeAtStartView(Entity& rig, Entity& map);

} // namespace destruct
