// A step's sub-steps spread over the frames it spans: the simulation and its events as when each step
// runs whole, only told later; code's changes meanwhile, getters, raycasts and the render blend.
#include "support/physics_helpers.h"

#include "platform/physics/collider.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace destruct::test {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr float kFullSpeedStep = 0.0656f; // four sub-steps, 3.9 frames

std::vector<std::string>* gEvents = nullptr;

/// Writes every event its entity hears, with the step it belongs to and the values it carries.
class StepLog : public Component {
    DESTRUCT_COMPONENT(StepLog)
  public:
    void onCollisionEnter(const Collision& c) override {
        note("contact " + c.entity->name() + " " + bits(c.impulse.x) + bits(c.impulse.y) + bits(c.point.z));
    }
    void onJointBreak(float force) override { note("break " + bits(force)); }
    void onTriggerEnter(Collider& c) override { note("enter " + c.entity().name()); }

  private:
    static std::string bits(float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return std::to_string(u) + " ";
    }
    void note(const std::string& what) {
        if (!gEvents) return;
        auto step = scene()->system<PhysicsWorld>().stepsTaken();
        gEvents->push_back(std::to_string(step) + " " + entity().name() + " " + what);
    }
};
DESTRUCT_REGISTER_COMPONENT(StepLog);

/// Every body's pose, by entity name, bit for bit.
std::map<std::string, std::vector<uint32_t>> poseBits(Scene& scene) {
    std::map<std::string, std::vector<uint32_t>> out;
    for (Rigidbody* b : scene.findAll<Rigidbody>()) {
        Vec3 p = b->transform().position();
        Quat q = b->transform().rotation();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
            uint32_t u;
            std::memcpy(&u, &f, sizeof u);
            out[b->entity().name()].push_back(u);
        }
    }
    return out;
}

/// What one run showed: the poses after each finished step and every event, in order.
struct SceneRun {
    std::vector<std::map<std::string, std::vector<uint32_t>>> posesByStep;
    std::vector<std::string> events;
    int framesInFlight = 0;
    int mostSubStepsInAFrameWithoutANewStep = 0;
    int raysThroughTheRemovedBox = 0;
    std::vector<uint32_t> reads; // velocities and sleep read by code now and then
    int readsInFlight = 0;
};

void keepBits(std::vector<uint32_t>& out, Vec3 v) {
    for (float f : {v.x, v.y, v.z}) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        out.push_back(u);
    }
}

/// A stack, welded pairs (one weak enough to break), a ball thrown in, and code that pushes, sets,
/// destroys and unjoins at fixed frames, whether or not a step is in flight then; a ray every frame.
SceneRun runScene(bool spread) {
    Scene scene;
    Scene* previous = Scene::current();
    Scene::setCurrent(&scene);
    SceneRun run;
    gEvents = &run.events;
    scene.clock().fixedDeltaTime = kFullSpeedStep;
    PhysicsWorld& world = scene.system<PhysicsWorld>();
    world.setSpreadSubSteps(spread);
    makeFloor(scene, 0);
    std::vector<Entity*> boxes;
    for (int i = 0; i < 12; ++i) {
        Entity* e = makeBox(scene, {float(i % 3) * 1.05f, 0.5f + float(i / 3) * 1.01f, 0}, {1, 1, 1}, 2);
        e->setName("box" + std::to_string(i));
        e->add<StepLog>();
        if (i % 3 != 0) {
            auto* weld = e->add<FixedJoint>();
            weld->connectedBody = boxes.back()->get<Rigidbody>();
            weld->breakForce = i == 4 ? 40.0f : Joint::kUnbreakable;
        }
        boxes.push_back(e);
    }
    Entity* ball = makeSphere(scene, {-6, 2, 0}, 0.3f, 5);
    ball->setName("ball");
    ball->add<StepLog>();
    ball->get<Rigidbody>()->setVelocity({9, 1, 0});
    uint64_t landed = 0;
    int subStepsOfStep = 0;
    for (int frame = 0; frame < 150; ++frame) {
        uint64_t subBefore = world.subStepsTaken();
        uint64_t begunBefore = world.stepsTaken() + world.stepInFlight();
        scene.runFrame(kFrame);
        int ran = int(world.subStepsTaken() - subBefore);
        if (world.stepsTaken() + world.stepInFlight() == begunBefore)
            run.mostSubStepsInAFrameWithoutANewStep = std::max(run.mostSubStepsInAFrameWithoutANewStep, ran);
        else
            subStepsOfStep = 0;
        subStepsOfStep += ran;
        run.framesInFlight += world.stepInFlight();
        for (; landed < world.stepsTaken(); ++landed)
            run.posesByStep.push_back(poseBits(scene));
        // Code's changes, a frame apart, at frames that find a step in flight or none.
        Rigidbody* top = boxes[10]->get<Rigidbody>();
        switch (frame) {
        case 40:
            top->addForce({0, 0, 400});
            break;
        case 41:
            boxes[11]->get<Rigidbody>()->setVelocity({0, 3, 1});
            break;
        case 42:
            top->addForce({1, 0, 0}, ForceMode::Impulse);
            top->addRelativeTorque({0, 20, 0});
            break;
        case 43:
            scene.destroy(boxes[7]); // welded both ways; removed at the end of the frame
            break;
        case 60:
            scene.destroy(boxes[2]->get<FixedJoint>());
            boxes[5]->get<Rigidbody>()->addExplosionForce(600, {1, 0, -2}, 6);
            break;
        case 61:
            world.setGravity({0, -6, 0});
            break;
        }
        if (frame % 9 == 4) {
            // Code reading a body's motion gets what the step leaves, even mid-step.
            run.readsInFlight += world.stepInFlight();
            keepBits(run.reads, ball->get<Rigidbody>()->velocity());
            keepBits(run.reads, boxes[1]->get<Rigidbody>()->angularVelocity());
            run.reads.push_back(boxes[0]->get<Rigidbody>()->isSleeping());
        }
        if (frame > 43) {
            auto hit = world.raycast({1.05f, 2.52f, -5}, {0, 0, 1}, 10);
            run.raysThroughTheRemovedBox += hit && hit->entity->name() == "box7";
        }
    }
    gEvents = nullptr;
    Scene::setCurrent(previous);
    return run;
}

TEST(SpreadSteps, TheSimulationAndItsEventsAreTheSameAsWithEachStepRunWhole) {
    SceneRun whole = runScene(false);
    SceneRun spread = runScene(true);
    EXPECT_EQ(whole.framesInFlight, 0);
    EXPECT_GT(spread.framesInFlight, 60) << "most frames find a step in flight";
    ASSERT_GE(spread.posesByStep.size() + 1, whole.posesByStep.size());
    ASSERT_GT(spread.posesByStep.size(), 30u);
    // A body destroyed while its last step was in flight is gone when that step lands: only bodies
    // both runs still have are compared.
    for (size_t i = 0; i < spread.posesByStep.size(); ++i)
        for (auto& [name, pose] : spread.posesByStep[i]) {
            auto other = whole.posesByStep[i].find(name);
            ASSERT_NE(other, whole.posesByStep[i].end()) << name;
            ASSERT_EQ(pose, other->second) << name << " after step " << i + 1;
        }
    // The spread run may not have told its last step yet; box7, destroyed while its step was in flight,
    // is gone before that step is told, and so are its events of that step.
    auto told = [&](const std::vector<std::string>& events) {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (std::stoul(e) <= spread.posesByStep.size() && e.find("box7") == std::string::npos)
                out.push_back(e);
        return out;
    };
    EXPECT_EQ(told(spread.events), told(whole.events));
    EXPECT_GT(spread.events.size(), 10u);
    EXPECT_TRUE(std::any_of(spread.events.begin(), spread.events.end(),
                            [](const std::string& e) { return e.find("break") != std::string::npos; }));
    EXPECT_EQ(spread.mostSubStepsInAFrameWithoutANewStep, 1) << "one sub-step a frame";
    EXPECT_EQ(whole.mostSubStepsInAFrameWithoutANewStep, 0);
    EXPECT_EQ(spread.raysThroughTheRemovedBox, 0) << "a destroyed box is not hit while its step lands";
    EXPECT_EQ(spread.reads, whole.reads);
    EXPECT_GT(spread.readsInFlight, 3);
}

TEST(SpreadSteps, TheRenderBlendOfAnInterpolatingBodyNeverRunsBack) {
    Scene scene;
    Scene* previous = Scene::current();
    Scene::setCurrent(&scene);
    scene.clock().fixedDeltaTime = kFullSpeedStep;
    PhysicsWorld& world = scene.system<PhysicsWorld>();
    world.setSpreadSubSteps(true);
    Entity* ball = makeSphere(scene, {0, 50, 0}, 0.3f, 1);
    auto* body = ball->get<Rigidbody>();
    body->interpolation = Rigidbody::kInterpolate;
    body->angularDrag = 0;
    body->setVelocity({4, 6, 0}); // up and along: it rises, turns and falls
    float lastX = -1, lastY = 0;
    bool falling = false;
    int blended = 0;
    for (int frame = 0; frame < 90; ++frame) {
        scene.runFrame(kFrame);
        Vec3 p;
        Quat q;
        if (!world.interpolatedPose(*ball, p, q)) continue;
        ++blended;
        EXPECT_GE(p.x, lastX) << "frame " << frame;
        if (falling) {
            EXPECT_LE(p.y, lastY) << "frame " << frame;
        }
        falling = falling || (blended > 1 && p.y < lastY);
        lastX = p.x;
        lastY = p.y;
    }
    EXPECT_GT(blended, 80);
    EXPECT_TRUE(falling);
    EXPECT_GT(lastX, 4.0f);
    Scene::setCurrent(previous);
}

} // namespace
} // namespace destruct::test
