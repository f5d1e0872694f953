// The lowest height the flying camera may take: the ground under it and a little clearance.
#pragma once

namespace destruct {

class Scene;
class Transform;

/// Metres the camera keeps above the ground so its view never dips into it.
constexpr float kGroundClearance = 0.5f;

/// The floor at world (x, z): the height of the active ground (the entity tagged "Finish": its terrain
/// under the point, or its own height when it is flat) plus the clearance; 0 where there is no ground.
float cameraFloor(Scene& scene, float x, float z);

/// Lifts `t` onto the camera floor when it went below it.
void keepAboveGround(Scene& scene, Transform& t);

} // namespace destruct
