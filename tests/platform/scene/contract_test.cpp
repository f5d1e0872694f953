// The engine's contracts in a real scene: a release build refuses the broken call and keeps the scene
// sound; a test build stops at it.
#include "support/physics_helpers.h"
#include "support/scene_test_context.h"

#include "platform/core/assert.h"
#include "platform/core/log.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/store/pref_store.h"
#include "platform/ui/input_field.h"

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace destruct::test {
namespace {

// Breaks engine contracts one after another in live scenes and checks that the bad call is
// refused, logged and leaves usable state behind. The fixture switches breaches from aborting to
// logging and collects the log lines, while a table pairs each expected message with a lambda that
// makes the call and checks what remains. One test runs the whole table against a single pair of
// scenes, so entities left by one case are still there for the next. The other test switches back
// to abort mode and expects the process to die.
class ContractProbe : public Component {
    DESTRUCT_COMPONENT(ContractProbe)
  public:
    int ticks = 0;
    bool awoke = false;
    void awake() override { awoke = true; }
    Routine tick() {
        ++ticks;
        co_await nextFrame();
    }
};
DESTRUCT_REGISTER_COMPONENT(ContractProbe);

/// A second scene whose entities the fixture's scene must not take.
class Contracts : public SceneTestContext {
  protected:
    Contracts() {
        // With breaches only logged, a case can run on past its bad call and inspect the result;
        // in abort mode the first case would end the process.
        contract::setOnBreach(contract::OnBreach::LogOnce);
        log::setListener([this](log::Level, const std::string& line) { lines.push_back(line); });
    }
    ~Contracts() override {
        // The listener captures this and writes to lines, so it has to be gone before the members
        // are destroyed. Both settings outlive the fixture, so leaving them changed would alter
        // later tests in the same process.
        log::setListener({});
        contract::setOnBreach(contract::OnBreach::Abort);
    }
    std::vector<std::string> lines;
    Scene other;

  public:
    Template& probeTemplate() {
        return templateFrom("contracts/probe", R"({"components": [{"type": "ContractProbe"}]})");
    }
};

// The message doubles as the trace label and as the text searched for in the log after "contract
// broken: ", so it must match the engine's wording.
struct BreachCase {
    const char* message;
    /// Breaks the contract and expects the state a refused call leaves.
    std::function<void(Contracts&, Scene& scene, Scene& other)> breakAndCheck;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

const BreachCase kBreaches[] = {
    {"destroying an entity of another scene",
     [](Contracts&, Scene& scene, Scene& other) {
         Entity* stranger = other.createEntity("stranger");
         scene.destroy(stranger);
         // Removals happen at the end of a frame, so the stranger's own scene runs one: a removal
         // wrongly queued there would show up in the lookup below.
         other.runFrame(0.02);
         EXPECT_EQ(other.findById(stranger->id()), stranger);
         EXPECT_FALSE(stranger->destroying());
     }},
    {"a parent from another scene or a template",
     [](Contracts&, Scene& scene, Scene& other) {
         Entity* child = scene.createEntity("child", other.createEntity("stranger"));
         EXPECT_EQ(child->transform().parent(), nullptr) << "the child stands as a root of its own scene";
         EXPECT_EQ(scene.findByPath("child"), child);
     }},
    {"an entity cannot become its own descendant",
     [](Contracts&, Scene& scene, Scene&) {
         Entity* top = scene.createEntity("top");
         Entity* below = scene.createEntity("below", top);
         top->transform().setParent(below);
         EXPECT_EQ(top->transform().parent(), nullptr);
         EXPECT_EQ(below->transform().parent(), top);
     }},
    {"a parent from another scene",
     [](Contracts&, Scene& scene, Scene& other) {
         Entity* e = scene.createEntity("e");
         e->transform().setParent(other.createEntity("stranger"));
         EXPECT_EQ(e->transform().parent(), nullptr);
     }},
    {"endBuild without its beginBuild",
     [](Contracts&, Scene& scene, Scene&) {
         scene.endBuild();
         scene.beginBuild();
         // Outside a build, add would activate the probe before returning. An awoke flag still
         // false here shows that the stray endBuild did not cancel out this beginBuild.
         auto* probe = scene.createEntity("built")->add<ContractProbe>();
         EXPECT_FALSE(probe->awoke) << "the build that follows still holds activation back";
         scene.endBuild();
         EXPECT_TRUE(probe->awoke);
     }},
    {"a routine that was already started",
     [](Contracts&, Scene& scene, Scene&) {
         auto* probe = scene.createEntity("p")->add<ContractProbe>();
         Routine r = probe->tick();
         // Starting runs the body up to its first co_await, which makes ticks 1. The second start
         // passes the same, already moved-from routine; it must give an invalid handle and leave
         // ticks at 1.
         EXPECT_TRUE(probe->startRoutine(std::move(r)).valid());
         EXPECT_FALSE(probe->startRoutine(std::move(r)).valid());
         EXPECT_EQ(probe->ticks, 1);
     }},
    {"a routine started on a component outside any scene",
     [](Contracts& t, Scene&, Scene&) {
         auto& proto = t.probeTemplate();
         // This component belongs to the template's prototype, which lives in no scene, so nothing
         // could ever resume its routine.
         auto* probe = proto.root().get<ContractProbe>();
         EXPECT_FALSE(probe->startRoutine(probe->tick()).valid());
     }},
    {"layers are 0 to 31",
     [](Contracts&, Scene& scene, Scene&) {
         PhysicsWorld& physics = physicsOf(scene);
         // Layer 40 is chosen because 40 - 32 = 8: an index wrapped to 32 layers would land on
         // layer 8 and read the pair (8, 9) set here.
         physics.ignoreLayerCollision(8, 9);
         EXPECT_FALSE(physics.layerCollisionIgnored(40, 9)) << "layer 40 is not layer 8";
         // The same wrap tested on the write side: had 40 been taken as 8, this call would have
         // switched off collisions between 8 and 10.
         physics.ignoreLayerCollision(40, 10);
         EXPECT_FALSE(physics.layerCollisionIgnored(8, 10));
     }},
    {"a force that is not finite",
     [](Contracts&, Scene& scene, Scene&) {
         auto* rb = makeBox(scene, {0, 5, 0})->get<Rigidbody>();
         scene.runFrame(0.02);
         // One NaN and one infinity go in through different setters. The frame that follows would
         // carry either of them into the velocity and position if it had been accepted.
         rb->addForce({kNaN, 0, 0}, ForceMode::Impulse);
         rb->setVelocity({std::numeric_limits<float>::infinity(), 0, 0});
         scene.runFrame(0.02);
         Vec3 v = rb->velocity();
         EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
         EXPECT_TRUE(std::isfinite(rb->transform().position().x));
     }},
    {"a joint connected to a body of another scene",
     [](Contracts&, Scene& scene, Scene& other) {
         Entity* held = makeBox(scene, {20, 5, 0});
         auto* joint = held->add<FixedJoint>();
         joint->connectedBody = makeBox(other, {0, 7, 0})->get<Rigidbody>();
         scene.runFrame(0.02);
         EXPECT_FALSE(joint->isConnected());
         // The box starts at height 5 with nothing to hold it, so a single frame of gravity is
         // enough to bring it below that.
         EXPECT_LT(held->transform().position().y, 5) << "the body falls free";
     }},
    {"ending an edit that never began",
     [](Contracts&, Scene& scene, Scene&) {
         auto* field = scene.createEntity("field")->add<InputField>();
         int ends = 0;
         field->onEndEdit.addListener([&](const std::string&) { ++ends; });
         field->endEdit();
         EXPECT_EQ(ends, 0);
         // Typing opens and closes an edit of its own, so the count goes from 0 to 1; the refused
         // endEdit must neither add to it nor block this one.
         EXPECT_TRUE(field->typeText("named"));
         EXPECT_EQ(ends, 1) << "a typed edit still ends once";
     }},
    {"a preference store used off its thread",
     [](Contracts&, Scene&, Scene&) {
         auto store = PrefStore::inMemory();
         bool kept = true;
         // Starting kept at true means that only a refused write can turn it false. The join comes
         // before the reads, so the two threads never touch it at once.
         std::thread([&] { kept = store->setInt("volume", 3); }).join();
         EXPECT_FALSE(kept);
         EXPECT_FALSE(store->has("volume"));
         EXPECT_TRUE(store->setInt("volume", 4)) << "its own thread still uses it";
     }},
};

TEST_F(Contracts, EachBrokenContractIsRefusedAndLoggedWithItsMessage) {
    for (const BreachCase& c : kBreaches) {
        SCOPED_TRACE(c.message);
        // Clearing per case matters because messages overlap: "a parent from another scene" is
        // also the start of "a parent from another scene or a template", so an old line could
        // satisfy a later case.
        lines.clear();
        c.breakAndCheck(*this, scene(), other);
        int logged = 0;
        for (const std::string& line : lines)
            logged += line.find(std::string("contract broken: ") + c.message) != std::string::npos;
        // At least one, not exactly one, because some cases break their contract twice, such as
        // the two calls with layer 40.
        EXPECT_GE(logged, 1) << "logged: " << ::testing::PrintToString(lines);
    }
    // Runs the scene on with everything the cases left in it, so damage that only shows in a later
    // frame still surfaces here.
    frames(3);
}

TEST_F(Contracts, ATestBuildStopsAtTheBrokenContract) {
    // In this style the death test's child process runs the test binary afresh instead of
    // continuing from a bare fork, which is the dependable choice once other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The fixture's constructor chose logging, under which destroy would simply return and the
    // death expectation would fail.
    contract::setOnBreach(contract::OnBreach::Abort);
    Entity* stranger = other.createEntity("stranger");
    EXPECT_DEATH(scene().destroy(stranger),
                 "scene\\.cpp:[0-9]+: contract broken: destroying an entity of another scene");
}

} // namespace
} // namespace destruct::test
