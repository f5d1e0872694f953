// Gathers a FramePacket from a scene: drawn poses (physics-interpolated where bodies are), batches, lights.
#pragma once

#include "platform/render/frame_packet.h"

#include <functional>

namespace destruct {

class Scene;
class Entity;

/// The drawn pose of a body entity between physics steps; false when the entity has no interpolated body.
using PoseSource = std::function<bool(const Entity&, Vec3&, Quat&)>;

/// The physics world's interpolated body poses for `scene`; empty when the scene has no physics.
PoseSource physicsPoseSource(Scene& scene);

/// World matrix of `e` as drawn: the nearest entity up its parent chain (itself included) with an
/// interpolated pose is the base, and the local transforms below it follow.
glm::mat4 drawnWorldMatrix(const Entity& e, const PoseSource& poses);

/// Fills `out` for the scene's main camera with the given aspect (width / height).
void buildFrame(Scene& scene, float aspect, const PoseSource& poses, FramePacket& out);

} // namespace destruct
