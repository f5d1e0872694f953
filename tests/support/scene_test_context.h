// Test fixture: a headless scene with a fixed frame delta, and a component that records its calls.
#pragma once

#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace destruct::test {

/// Every lifecycle and physics call lands in one shared log, as "name:call".
class Recorder : public Component {
    DESTRUCT_COMPONENT(Recorder)
  public:
    std::string label = "rec";
    Ref<Entity> target;
    Ref<Recorder> buddy;
    std::vector<float> numbers;
    TemplateRef spawn;

    static std::vector<std::string>& log();
    void visitFields(FieldVisitor& v) override;

    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onCollisionEnter(const Collision&) override { note("contact"); }
    void onTriggerEnter(Collider&) override { note("triggerEnter"); }
    void onTriggerStay(Collider&) override { note("triggerStay"); }
    void onTriggerExit(Collider&) override { note("triggerExit"); }
    void onJointBreak(float) override { note("jointBreak"); }

    /// Only calls other than "update" are logged unless `logUpdates` is set.
    static bool logUpdates;

  private:
    void note(const char* what);
};

class SceneTestContext : public ::testing::Test {
  protected:
    SceneTestContext();
    ~SceneTestContext() override;

    Scene& scene() { return *scene_; }
    Clock& clock() { return scene_->clock(); }
    /// Runs n frames of `frameDt` real seconds each.
    void frames(int n);
    /// Runs frames until `seconds` of game time passed (at most 100000 frames).
    void simulate(double seconds);
    /// Runs frames until `seconds` of real time passed.
    void simulateReal(double seconds);
    Entity* entity(const std::string& name, Vec3 pos = {}, Entity* parent = nullptr);
    /// Loads a template from JSON text into the global library; fails the test on load errors.
    Template& templateFrom(const std::string& name, const std::string& json);

    double frameDt = 1.0 / 60.0;

  private:
    std::unique_ptr<Scene> scene_;
};

} // namespace destruct::test
