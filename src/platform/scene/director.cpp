// Scene registry and the frame driver.
#include "platform/scene/director.h"

#include "platform/core/log.h"

namespace destruct {
namespace {
struct Entry {
    int number;
    SceneDirector::Builder build;
};
std::map<std::string, Entry>& registry() {
    static std::map<std::string, Entry> r;
    return r;
}
} // namespace

void SceneDirector::registerScene(const std::string& name, int number, Builder build) {
    registry()[name] = {number, std::move(build)};
}

bool SceneDirector::hasScene(const std::string& name) {
    return registry().count(name) != 0;
}

std::string SceneDirector::nameOf(int number) {
    for (auto& [name, e] : registry())
        if (e.number == number) return name;
    return {};
}

SceneDirector& SceneDirector::instance() {
    static SceneDirector d;
    return d;
}

bool SceneDirector::load(const std::string& name) {
    auto it = registry().find(name);
    if (it == registry().end()) return false;
    // The old scene and its systems go before the new one is built: one physics world at a time.
    // The engine clock is process-wide: time, time scale and steps carry over into the new scene.
    Clock carried = scene_ ? scene_->clock() : Clock{};
    carried.fixedResidual = 0;
    Scene* old = scene_.get();
    if (Scene::current() == old) Scene::setCurrent(nullptr);
    scene_.reset();
    scene_ = std::make_unique<Scene>();
    scene_->clock() = carried;
    Scene::setCurrent(scene_.get());
    sceneName_ = name;
    scene_->beginBuild();
    it->second.build(*scene_);
    if (afterBuild_) afterBuild_(*scene_);
    scene_->endBuild();
    log::debug("scene " + name + " loaded");
    return true;
}

void SceneDirector::requestLoad(int number) {
    std::string name = nameOf(number);
    if (name.empty()) {
        log::warn("no scene number " + std::to_string(number));
        return;
    }
    pendingLoad_ = name;
}

void SceneDirector::frame() {
    if (!scene_) return;
    double dt = frameDelta_;
    if (dt <= 0) {
        auto now = std::chrono::steady_clock::now();
        dt = haveLastFrame_ ? std::chrono::duration<double>(now - lastFrame_).count() : 1.0 / 60.0;
        lastFrame_ = now;
        haveLastFrame_ = true;
    }
    scene_->runFrame(dt);
    if (!pendingLoad_.empty()) {
        std::string name;
        name.swap(pendingLoad_);
        load(name);
    }
}

} // namespace destruct
