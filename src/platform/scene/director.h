// SceneDirector: owns the running scene, builds scenes by name or number, and advances frames.
#pragma once

#include "platform/scene/scene.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace destruct {

class SceneDirector {
  public:
    using Builder = std::function<void(Scene&)>;
    /// Registers a scene by name and, when number >= 0, by build number (0 the game, 1 the title).
    static void registerScene(const std::string& name, int number, Builder build);
    static bool hasScene(const std::string& name);
    static std::string nameOf(int number);

    /// The director of this process (one game runs per process).
    static SceneDirector& instance();

    /// Replaces the running scene now with a freshly built one; false when the name is unknown.
    bool load(const std::string& name);
    /// Replaces the scene at the end of the current frame (scene loading by number).
    void requestLoad(int number);
    /// Rebuilds the running scene at the end of the current frame.
    void requestReload() { pendingLoad_ = sceneName_; }
    /// Asks the process to end after the current frame; the window loop and headless runs stop there.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    Scene* scene() const { return scene_.get(); }
    const std::string& sceneName() const { return sceneName_; }

    /// Real seconds per frame; 0 measures the real clock between frames.
    void setFrameDelta(double dt) { frameDelta_ = dt; }
    double frameDelta() const { return frameDelta_; }
    /// Runs one frame of the current scene, then any requested scene load.
    void frame();
    /// Hooks that run around each scene build (the game registers console owners, assets, etc.).
    void setAfterBuild(std::function<void(Scene&)> f) { afterBuild_ = std::move(f); }

  private:
    std::unique_ptr<Scene> scene_;
    std::string sceneName_;
    std::string pendingLoad_;
    double frameDelta_ = 1.0 / 60.0;
    bool haveLastFrame_ = false;
    bool quitRequested_ = false;
    std::chrono::steady_clock::time_point lastFrame_;
    std::function<void(Scene&)> afterBuild_;
};

} // namespace destruct
