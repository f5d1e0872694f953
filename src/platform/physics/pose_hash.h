// poseHash: one number for where every body of a scene stands, to tell two runs' end states apart.
#pragma once

#include <cstdint>

namespace destruct {

class Scene;

/// FNV-1a over the bits of every rigid body's world position and rotation, in the scene's order of
/// bodies: two runs that end bit for bit alike give the same number.
uint64_t poseHash(Scene& scene);

} // namespace destruct
