// RenderWorld: a scene's registry of renderers, cameras, lights and screen effects, and its render settings.
#pragma once

#include "platform/render/render_list.h"
#include "platform/render/render_settings.h"
#include "platform/render/terrain_mesh.h"
#include "platform/scene/scene.h"

#include <vector>

namespace destruct {

class MeshRenderer;
class Camera;
class Light;
class ScreenEffect;

/// Made on first use by `scene.system<RenderWorld>()`; components register while enabled and active.
class RenderWorld : public SceneSystem {
  public:
    explicit RenderWorld(Scene& scene) : scene_(scene) {}

    Scene& scene() const { return scene_; }
    RenderSettings settings;
    /// Enabled renderers on active entities, in no particular order.
    RenderList<MeshRenderer> renderers;

    /// In the order they were enabled; valid until the next change.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<ScreenEffect*>& effects() const { return effects_; }
    void addCamera(Camera* c) { add(cameras_, c); }
    void removeCamera(Camera* c) { remove(cameras_, c); }
    void addLight(Light* l) { add(lights_, l); }
    void removeLight(Light* l) { remove(lights_, l); }
    void addEffect(ScreenEffect* e) { add(effects_, e); }
    void removeEffect(ScreenEffect* e) { remove(effects_, e); }

    /// Ground meshes of the scene's terrains, kept between frames.
    TerrainMeshCache terrainMeshes;

    /// Figures of the last drawn frame, for `stat`.
    struct FrameStats {
        int drawCalls = 0;
        int instances = 0;
        int shadowCasters = 0;
    };
    FrameStats lastFrame;
    void addStats(std::map<std::string, double>& out) const override;

  private:
    template <class T> static void add(std::vector<T*>& v, T* x) {
        for (T* y : v)
            if (y == x) return;
        v.push_back(x);
    }
    template <class T> static void remove(std::vector<T*>& v, T* x) {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (*it == x) {
                v.erase(it);
                return;
            }
    }
    Scene& scene_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<ScreenEffect*> effects_;
};

} // namespace destruct
