// Building a frame packet: drawn poses, instanced batches by mesh and material look, lights, sky, effects.
#include "platform/render/frame_builder.h"

#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_world.h"
#include "platform/render/screen_effect.h"
#include "platform/render/terrain.h"
#include "platform/scene/entity.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <unordered_map>

namespace destruct {

namespace {

// Turns a scene into the plain draw data of a FramePacket. buildFrame clears the packet and runs
// its steps in a fixed order: the view comes first, because the light cut, the particle fade and
// the depth sorts all measure from out.cameraPosition. Camera, light and mesh poses go through
// drawnWorldMatrix, which prefers a pose from the PoseSource to the stored transforms; terrains
// and particles use their positions directly. Renderers with the same mesh and look are gathered
// into one batch, and only then is the glass sorted.
constexpr size_t kMaxPointLights = 8;

glm::vec3 rgb(Color c) {
    return {c.r, c.g, c.b};
}

// Scaling the columns of the rotation applies the scale first, along the object's own axes, and so
// equals translation * rotation * scale without two matrix products. The glm::quat constructor
// takes w first.
glm::mat4 trs(Vec3 p, Quat q, Vec3 s) {
    glm::mat4 m = glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(p.x, p.y, p.z, 1);
    return m;
}

// Divides each axis column by its length, so (0, 0, 2) becomes (0, 0, 1), and leaves the
// translation in m[3] alone. A column of almost no length stays as it is, which avoids a division
// by zero.
glm::mat4 withoutScale(glm::mat4 m) {
    for (int i = 0; i < 3; ++i) {
        float l = glm::length(glm::vec3(m[i]));
        if (l > 1e-8f) m[i] /= l;
    }
    return m;
}

// What two renderers must have in common to share an instanced draw. Colour is left out because it
// travels per instance, so a red and a blue cube of the same look share a batch. The mesh is
// compared by address; the batch made from the key holds the shared_ptr that keeps that address
// valid.
struct BatchKey {
    const MeshData* mesh;
    MaterialKind kind;
    std::string texture;
    float tiling, smoothness;
    bool cast, receive;
    bool operator==(const BatchKey&) const = default;
};

// Has to cover no field that operator== ignores, or equal keys could land in different buckets. A
// field added to BatchKey belongs here too, to keep the spread good.
struct BatchKeyHash {
    size_t operator()(const BatchKey& k) const {
        size_t h = std::hash<const void*>()(k.mesh);
        auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(size_t(k.kind));
        mix(std::hash<std::string>()(k.texture));
        mix(std::hash<float>()(k.tiling));
        mix(std::hash<float>()(k.smoothness));
        // Packs both flags into 0..3, so cast alone (2) and receive alone (1) hash differently.
        mix(size_t(k.cast) * 2 + size_t(k.receive));
        return h;
    }
};

// Without an enabled camera, the first entity tagged "MainCamera" still gives the pose; without
// that either, the view is from (0, 1, -10) along +Z. In both cases the field of view and clip
// planes stay at the packet's defaults.
void setView(Scene& scene, float aspect, const PoseSource& poses, FramePacket& out) {
    glm::mat4 camWorld = glm::translate(glm::mat4(1), glm::vec3(0, 1, -10));
    Camera* cam = Camera::main(scene);
    if (cam) {
        camWorld = drawnWorldMatrix(cam->entity(), poses);
        cam->aspect = aspect;
        out.fieldOfView = cam->fieldOfView;
        // Keeps the projection's divisions finite: near is at least 1 mm and far at least twice
        // near. A near of 0.5 with a far of 0.2 gives a far of 1.
        out.nearClip = std::max(cam->nearClip, 1e-3f);
        out.farClip = std::max(cam->farClip, out.nearClip * 2);
    } else if (auto tagged = scene.findWithTag("MainCamera"); !tagged.empty()) {
        camWorld = drawnWorldMatrix(*tagged.front(), poses);
    }
    out.aspect = aspect;
    // A scaled camera entity, or a scaled parent, must not stretch the view, so the scale goes
    // before the inverse is taken.
    out.cameraWorld = withoutScale(camWorld);
    out.cameraPosition = glm::vec3(out.cameraWorld[3]);
    out.view = glm::inverse(out.cameraWorld);
    // Left-handed world, camera looking along +Z: a left-handed projection keeps the data's axes.
    out.projection = glm::perspectiveLH_NO(glm::radians(out.fieldOfView), aspect, out.nearClip, out.farClip);
}

// The brightest enabled directional light becomes the sun, and on a tie the earlier one in the
// list stays. Starting from -1 lets a light of intensity 0 still count as the sun.
void setLights(RenderWorld& world, const PoseSource& poses, FramePacket& out) {
    float brightest = -1;
    for (Light* l : world.lights()) {
        if (!l->enabled()) continue;
        glm::mat4 m = drawnWorldMatrix(l->entity(), poses);
        if (l->type == Light::kDirectional) {
            if (l->intensity <= brightest) continue;
            brightest = l->intensity;
            out.haveSun = true;
            out.sunDirection = glm::normalize(glm::vec3(m[2]));
            out.sunColor = rgb(l->color) * l->intensity;
            out.sunShadows = l->shadows;
        } else {
            out.pointLights.push_back(
                {glm::vec3(m[3]), rgb(l->color) * l->intensity, std::max(l->range, 0.01f)});
        }
    }
    // Keep the lights that reach nearest the camera.
    auto reach = [&out](const PointLightData& p) {
        // Distance to the edge of the light's range, negative when the camera is inside it. A
        // light 30 m away with a range of 25 (5) ranks before one 10 m away with a range of 2 (8).
        return glm::distance(p.position, out.cameraPosition) - p.range;
    };
    std::sort(out.pointLights.begin(), out.pointLights.end(),
              [&](const PointLightData& a, const PointLightData& b) { return reach(a) < reach(b); });
    if (out.pointLights.size() > kMaxPointLights) out.pointLights.resize(kMaxPointLights);
}

void setEnvironment(RenderWorld& world, FramePacket& out) {
    const RenderSettings& s = world.settings;
    auto sky = s.skybox ? s.skybox : MaterialLibrary::global().findOrDefault("Sky");
    out.skyZenith = rgb(sky->color);
    // A material of another kind has no horizon colour of its own to show, so its one colour fills
    // the whole sky.
    out.skyHorizon = rgb(sky->kind == MaterialKind::Sky ? sky->horizonColor : sky->color);
    out.fog = s.fog;
    out.fogColor = s.fogFromSky ? out.skyHorizon : rgb(s.fogColor);
    out.fogDensity = s.fogDensity;
    out.ambientIntensity = s.ambientIntensity;
    for (ScreenEffect* e : world.effects()) {
        ScreenEffectKind k;
        if (!e->enabled() || !e->kind(k)) continue;
        // Effects of the same kind don't add up: the strongest wins, so 0.3 and 0.7 give 0.7.
        float& slot = k == ScreenEffectKind::AmbientOcclusion ? out.ambientOcclusion
                      : k == ScreenEffectKind::Vignette       ? out.vignette
                                                              : out.blur;
        slot = std::max(slot, clamp01(e->intensity));
    }
}

void setBatches(RenderWorld& world, const PoseSource& poses, FramePacket& out) {
    // The maps hold positions in the packet's lists, not pointers, because a growing vector moves
    // its batches.
    std::unordered_map<BatchKey, size_t, BatchKeyHash> opaqueIndex, glassIndex;
    for (MeshRenderer* r : world.renderers.items()) {
        auto* filter = r->entity().get<MeshFilter>();
        auto mesh = filter ? filter->meshData() : nullptr;
        if (!mesh || mesh->indices.empty()) continue;
        auto mat = r->sharedMaterial();
        if (mat->kind == MaterialKind::Sky) continue;
        BatchKey key{mesh.get(),      mat->kind,      mat->mainTexture, mat->tiling,
                     mat->smoothness, r->castShadows, r->receiveShadows};
        bool glass = mat->isTransparent();
        auto& index = glass ? glassIndex : opaqueIndex;
        auto& list = glass ? out.transparent : out.opaque;
        // Records the slot the new batch is about to take, so the push_back below must follow
        // before anything else is added to the list.
        auto [it, fresh] = index.try_emplace(key, list.size());
        if (fresh) {
            DrawBatch b;
            b.mesh = mesh;
            b.kind = mat->kind;
            b.texture = mat->mainTexture;
            b.tiling = mat->tiling;
            b.smoothness = mat->smoothness;
            b.castShadows = r->castShadows && !glass;
            b.receiveShadows = r->receiveShadows;
            list.push_back(std::move(b));
        }
        Color c = mat->color;
        list[it->second].instances.push_back({drawnWorldMatrix(r->entity(), poses), {c.r, c.g, c.b, c.a}});
    }
}

void addTerrains(Scene& scene, RenderWorld& world, FramePacket& out) {
    for (Terrain* t : scene.findAll<Terrain>()) {
        auto mesh = world.terrainMeshes.mesh(*t);
        if (!mesh || mesh->indices.empty()) continue;
        // An empty name means "Ground", while an unknown one falls back to the library's
        // "Default".
        auto mat = MaterialLibrary::global().findOrDefault(t->material.empty() ? "Ground" : t->material);
        DrawBatch b;
        b.mesh = mesh;
        b.texture = mat->mainTexture;
        b.tiling = mat->tiling;
        b.smoothness = mat->smoothness;
        b.castShadows = true;
        Vec3 p = t->transform().position(); // the map's lower corner; rotation and scale do not apply
        InstanceData i;
        i.model[3] = glm::vec4(p.x, p.y, p.z, 1);
        i.color = {mat->color.r, mat->color.g, mat->color.b, 1};
        b.instances.push_back(i);
        out.opaque.push_back(std::move(b));
    }
    world.terrainMeshes.sweep();
}

// A particle the eye is inside, or nearly, would fill the view: it fades out over these metres beyond its
// own radius, so launch smoke round the camera never hides the scene.
constexpr float kNearFadeStart = 0.5f, kNearFadeLength = 3.0f;

// The size is a diameter, so half of it is taken off the distance. A particle of size 2 at 3 m has
// a gap of 2 and fades to (2 - 0.5) / 3 = 0.5; from a gap of 3.5 m on it keeps its full opacity.
float nearFade(const Particle& p, glm::vec3 eye) {
    float gap = glm::length(glm::vec3(p.position.x, p.position.y, p.position.z) - eye) - p.size * 0.5f;
    return std::clamp((gap - kNearFadeStart) / kNearFadeLength, 0.0f, 1.0f);
}

void addParticles(Scene& scene, FramePacket& out) {
    auto* particles = scene.findSystem<ParticleWorld>();
    if (!particles) return;
    for (ParticleSystem* ps : particles->systems())
        for (const Particle& p : ps->particles()) {
            float alpha = p.color.a * nearFade(p, out.cameraPosition);
            if (alpha <= 0) continue;
            out.particles.push_back({{p.position.x, p.position.y, p.position.z, p.size},
                                     {p.color.r, p.color.g, p.color.b, alpha}});
        }
    // Squared distance gives the same order without a square root.
    auto dist = [&out](const ParticleInstance& p) {
        glm::vec3 d = glm::vec3(p.positionSize) - out.cameraPosition;
        return glm::dot(d, d);
    };
    std::sort(out.particles.begin(), out.particles.end(),
              [&](const ParticleInstance& a, const ParticleInstance& b) { return dist(a) > dist(b); });
}

// Blended surfaces need what lies behind them drawn first. The instances are sorted before the
// batches, because each batch is then ranked by its front instance, the farthest. Distances run to
// an instance's origin, not its nearest surface.
void sortGlass(FramePacket& out) {
    auto dist = [&out](const InstanceData& i) {
        return glm::distance(glm::vec3(i.model[3]), out.cameraPosition);
    };
    for (auto& b : out.transparent) {
        std::sort(b.instances.begin(), b.instances.end(),
                  [&](const InstanceData& x, const InstanceData& y) { return dist(x) > dist(y); });
        b.farthest = b.instances.empty() ? 0 : dist(b.instances.front());
    }
    std::sort(out.transparent.begin(), out.transparent.end(),
              [](const DrawBatch& a, const DrawBatch& b) { return a.farthest > b.farthest; });
}

} // namespace

// Counts mesh instances, terrains included, but not particles or widgets.
size_t FramePacket::instanceCount() const {
    size_t n = 0;
    for (auto& b : opaque)
        n += b.instances.size();
    for (auto& b : transparent)
        n += b.instances.size();
    return n;
}

// The returned function keeps a plain pointer to the physics world, so it must not be used after
// that world is gone.
PoseSource physicsPoseSource(Scene& scene) {
    const PhysicsWorld* physics = scene.findSystem<PhysicsWorld>();
    if (!physics) return {};
    return [physics](const Entity& e, Vec3& p, Quat& q) { return physics->interpolatedPose(e, p, q); };
}

// Walks from the entity to its root, putting each parent's transform on the left. It stops at the
// first pose the source supplies, since that is already in world space: a child at local (0, 1, 0)
// under an unrotated, unscaled body drawn at (5, 0, 0) ends up at (5, 1, 0).
glm::mat4 drawnWorldMatrix(const Entity& e, const PoseSource& poses) {
    glm::mat4 below(1);
    for (const Entity* cur = &e; cur; cur = cur->transform().parent()) {
        const Transform& t = cur->transform();
        Vec3 p;
        Quat q;
        // A pose carries only position and rotation, so the scale comes from the transform.
        if (poses && poses(*cur, p, q)) return trs(p, q, t.lossyScale()) * below;
        below = trs(t.localPosition(), t.localRotation(), t.localScale()) * below;
    }
    return below;
}

void buildFrame(Scene& scene, float aspect, const PoseSource& poses, FramePacket& out) {
    // Drops the lists of the previous frame and resets every setting, so fields not filled here,
    // such as shadowKind, have to be set after this call.
    out = FramePacket{};
    RenderWorld& world = scene.system<RenderWorld>();
    setView(scene, aspect, poses, out);
    setLights(world, poses, out);
    setEnvironment(world, out);
    setBatches(world, poses, out);
    addTerrains(scene, world, out);
    sortGlass(out);
    addParticles(scene, out);
}

} // namespace destruct
