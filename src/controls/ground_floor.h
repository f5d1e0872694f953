// Where the flying camera may go: never into a wall or block (it slides along them), never below the ground.
#pragma once

namespace destruct {

class Scene;
class Transform;
struct Vec3;

/// Metres the camera keeps above the ground so its view never dips into it.
constexpr float kGroundClearance = 0.5f;

/// The floor at world (x, z): the height of the active ground (the entity tagged "Finish": its terrain
/// under the point, or its own height when it is flat) plus the clearance; 0 where there is no ground.
float cameraFloor(Scene& scene, float x, float z);

/// Lifts `t` onto the camera floor when it went below it.
void keepAboveGround(Scene& scene, Transform& t);

/// Metres the camera keeps from a wall or block it flies at.
constexpr float kWallClearance = 0.4f;

/// Moves `t` by `localDelta` (in its own axes) as far as the scene lets a camera go: a move into a
/// collider stops `kWallClearance` short of it and the rest slides along its surface; the weapon's shots
/// and the rig itself never stop it. Then keeps above the ground.
void moveCamera(Scene& scene, Transform& t, Vec3 localDelta);

} // namespace destruct
