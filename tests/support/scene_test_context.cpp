// Test fixture implementation and the recording component.
#include "support/scene_test_context.h"

#include "platform/scene/entity.h"

namespace destruct::test {

// Gives each test its own current scene and steps it by hand, by frame count or until a clock has
// moved far enough. The Recorder's log and logUpdates are static and outlive a scene, so the
// fixture's constructor resets both.
bool Recorder::logUpdates = false;

std::vector<std::string>& Recorder::log() {
    // Created on first use, so it is ready whatever the order of static initialisation.
    static std::vector<std::string> l;
    return l;
}

void Recorder::visitFields(FieldVisitor& v) {
    v.field("label", label);
    v.field("target", target);
    v.field("buddy", buddy);
    v.field("numbers", numbers);
    v.field("spawn", spawn);
}

void Recorder::note(const char* what) {
    if (!logUpdates && std::string(what) == "update") return;
    log().push_back(label + ":" + what);
}

DESTRUCT_REGISTER_COMPONENT(Recorder);

SceneTestContext::SceneTestContext() : scene_(std::make_unique<Scene>()) {
    Scene::setCurrent(scene_.get());
    Recorder::log().clear();
    Recorder::logUpdates = false;
}

SceneTestContext::~SceneTestContext() {
    // The scene goes first, so it is still the current one while its contents are torn down.
    scene_.reset();
    Scene::setCurrent(nullptr);
}

void SceneTestContext::frames(int n) {
    for (int i = 0; i < n; ++i)
        scene_->runFrame(frameDt);
}

void SceneTestContext::simulate(double seconds) {
    double until = clock().time + seconds;
    // The small slack absorbs rounding in the summed frame times, which could otherwise cost an
    // extra frame. The cap ends the loop if game time stands still.
    for (int i = 0; i < 100000 && clock().time + 1e-9 < until; ++i)
        scene_->runFrame(frameDt);
}

void SceneTestContext::simulateReal(double seconds) {
    double until = clock().realtimeSinceStartup + seconds;
    for (int i = 0; i < 100000 && clock().realtimeSinceStartup + 1e-9 < until; ++i)
        scene_->runFrame(frameDt);
}

Entity* SceneTestContext::entity(const std::string& name, Vec3 pos, Entity* parent) {
    Entity* e = scene_->createEntity(name, parent);
    e->transform().setPosition(pos);
    return e;
}

Template& SceneTestContext::templateFrom(const std::string& name, const std::string& json) {
    auto errors = TemplateLibrary::global().loadText(name, json, name + ".json");
    for (auto& e : errors)
        ADD_FAILURE() << e;
    Template* t = TemplateLibrary::global().find(name);
    // A reference cannot be null, so a missing template has to end the test here.
    if (!t) throw std::runtime_error("template " + name + " did not load");
    return *t;
}

} // namespace destruct::test
