// FramePacket: everything one frame draws, gathered from the scene without touching GL.
#pragma once

#include "platform/core/mesh_data.h"
#include "platform/render/material.h"
#include "platform/render/widget_packet.h"

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace destruct {

/// One drawn object: its world matrix and its material colour (per instance, so tints don't split batches).
struct InstanceData {
    glm::mat4 model{1};
    glm::vec4 color{1};
};

/// Objects sharing a mesh and a material look: one instanced draw call.
struct DrawBatch {
    std::shared_ptr<const MeshData> mesh;
    MaterialKind kind = MaterialKind::Opaque;
    std::string texture;
    float tiling = 1;
    float smoothness = 0.2f;
    bool castShadows = true;
    bool receiveShadows = true;
    std::vector<InstanceData> instances;
    /// Glass only: distance of the farthest instance from the camera (batches draw far to near).
    float farthest = 0;
};

/// One camera-facing particle: world position and size in metres, colour with opacity.
struct ParticleInstance {
    glm::vec4 positionSize{0, 0, 0, 1};
    glm::vec4 color{1};
};

struct PointLightData {
    glm::vec3 position{0};
    glm::vec3 color{1}; ///< colour times intensity
    float range = 10;
};

constexpr int kMaxShadowCascades = 4;

/// The sun's shadow maps this frame: one light matrix per cascade and the view depth each covers.
struct ShadowCascades {
    int count = 0; ///< 0 when there are no shadows this frame
    std::array<glm::mat4, kMaxShadowCascades> lightViewProjection{};
    std::array<float, kMaxShadowCascades> splitFar{};   ///< view depth in metres where each cascade ends
    std::array<float, kMaxShadowCascades> texelWorld{}; ///< metres one shadow texel covers
};

struct FramePacket {
    // View.
    glm::vec3 cameraPosition{0};
    glm::mat4 view{1};
    glm::mat4 projection{1};
    glm::mat4 cameraWorld{1};
    float fieldOfView = 60, nearClip = 0.1f, farClip = 1000, aspect = 16.0f / 9.0f;

    // Lights: the sun travels along `sunDirection` (unit).
    bool haveSun = false;
    glm::vec3 sunDirection{0, -1, 0};
    glm::vec3 sunColor{1};
    bool sunShadows = false;
    std::vector<PointLightData> pointLights;

    // Environment.
    glm::vec3 skyZenith{0.25f, 0.47f, 0.85f};
    glm::vec3 skyHorizon{0.78f, 0.86f, 0.95f};
    bool fog = true;
    glm::vec3 fogColor{0.78f, 0.86f, 0.95f};
    float fogDensity = 0.0025f;
    float ambientIntensity = 1;

    // Geometry: opaque batches in any order; glass batches far to near, instances far to near inside.
    std::vector<DrawBatch> opaque;
    std::vector<DrawBatch> transparent;
    /// Particles of every active system, far to near.
    std::vector<ParticleInstance> particles;

    // Screen effects (0 = off).
    float ambientOcclusion = 0, vignette = 0, blur = 0;

    // How to draw it, from the quality level: shadow kind 0 none, 1 hard, 2 hard and soft.
    int shadowKind = 0;
    int shadowMapSize = 0; ///< texels a side of each cascade's map
    ShadowCascades shadows;
    int antiAliasing = 0;    ///< samples per pixel, 0 off
    int textureHalvings = 0; ///< of every texture's full size
    int textureUploadMs = 2; ///< texture upload time a frame may spend

    /// The widgets over the view, in draw order: the desktop paints them, the GL back end never reads them.
    std::vector<WidgetItem> widgets;

    size_t instanceCount() const;
};

} // namespace destruct
