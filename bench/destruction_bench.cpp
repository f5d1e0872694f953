// Destruction figures: a 1,000-block tower broken in one frame, and a standing 2,000-block tower.
#include "bench_report.h"

#include "destruction/destructer.h"
#include "platform/core/random.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/store/pref_store.h"
#include "settings/scenesettings.h"

#include <chrono>
#include <cstdio>

namespace destruct::bench {
namespace {

using Seconds = std::chrono::duration<double>;

// The constructor makes its scene the current one before creating anything in it, and the
// destructor clears that, so two of these must not overlap.
struct TowerScene {
    Scene scene;
    scenesettings* ss = nullptr;
    std::vector<Destructer*> blocks;

    /// A solid square tower of 1 m stone cubes on flat ground, `count` blocks, 100 a storey.
    explicit TowerScene(int count) {
        Scene::setCurrent(&scene);
        ss = scene.createEntity("Settings")->add<scenesettings>();
        ss->forceTimeChange = true;
        ss->SetSpeed(1);
        // Both templates are dereferenced below without a check, so `loadGameContent` must have
        // run first.
        const Template* ground = TemplateLibrary::global().find("ground/flat");
        const Template* cube = TemplateLibrary::global().find("blocks/stone_cube");
        scene.instantiate(*ground, {}, Quat{});
        for (int i = 0; i < count; ++i) {
            // The last digit of `i` picks x, the tens digit z and the hundreds the storey: block
            // 537 stands at x 7, y 15.5, z 3.
            Vec3 p{float(i % 10), 10.5f + float(i / 100), float(i / 10 % 10)};
            blocks.push_back(scene.instantiate(*cube, p, Quat{})->get<Destructer>());
        }
    }
    ~TowerScene() { Scene::setCurrent(nullptr); }
};

void brokenTower(int budget, float speedSetting) {
    // A fixed seed gives each budget and speed the same starting random sequence, so runs differ
    // by their settings.
    Random::global().seed(1);
    TowerScene t(1000);
    t.ss->type = 3;
    t.ss->maxDebris = budget;
    t.ss->SetSpeed(speedSetting);
    t.scene.runFrame(1.0 / 60);
    for (Destructer* d : t.blocks)
        d->Dead();
    // The clock starts after the `Dead` calls, so the rate covers the frames that follow and not
    // the calls themselves.
    auto start = std::chrono::steady_clock::now();
    int frames = 0;
    int peak = 0;
    // Runs to ten seconds on the scene's clock, plus the one frame already run. At time scale 1
    // that is about 600 frames; a slower scale needs more, and the frame cap ends the loop if the
    // clock hardly moves.
    while (t.scene.clock().time < 10.0 + 1.0 / 60 && frames < 200000) {
        t.scene.runFrame(1.0 / 60);
        // Sampled after each frame, so a body that comes and goes within one frame is not counted.
        peak = std::max(peak, t.scene.system<PhysicsWorld>().bodyCount());
        ++frames;
    }
    // The speed setting is squared to print the time scale: 0.3 shows as 0.09.
    double real = Seconds(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "broken tower  budget %5d  time scale %.2f: %6d frames in %6.2f s = %7.1f frames/s, peak bodies %d\n",
        budget, speedSetting * speedSetting, frames, real, frames / real, peak);
}

// Returns real seconds per frame, so the report can divide the sleeping run by the waking one.
// Both use the same seed and tower and differ only in the sleep switch.
double standingTowerStepCost(bool sleeping) {
    Random::global().seed(2);
    TowerScene t(2000);
    t.ss->SetSpeed(0.3f); // the game's default slow motion, as a player first sees a map
    PhysicsWorld& world = t.scene.system<PhysicsWorld>();
    world.setSleepingEnabled(sleeping);
    // Past the welding window, settled, and more than a game second still, so it may fall asleep.
    for (int i = 0; i < 60 * 16; ++i)
        t.scene.runFrame(1.0 / 60);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 120; ++i)
        t.scene.runFrame(1.0 / 60);
    double perFrame = Seconds(std::chrono::steady_clock::now() - start).count() / 120;
    std::printf("standing tower, sleeping %s: %d of %d bodies asleep, %.2f ms a frame\n",
                sleeping ? "on " : "off", world.sleepingBodyCount(), world.bodyCount(), perFrame * 1e3);
    return perFrame;
}

// Initialising this constant runs the lambda, which only registers the reports; their bodies run
// when `main` calls them.
const bool kReports = [] {
    addReport("destruction-broken", [] {
        loadGameContent();
        for (int budget : {200, 2000})
            for (float s : {1.0f, 0.3f})
                brokenTower(budget, s);
    });
    addReport("destruction-standing", [] {
        loadGameContent();
        double awake = standingTowerStepCost(false);
        double asleep = standingTowerStepCost(true);
        // 10 ms awake against 2 ms asleep prints 0.200, just meeting the goal.
        std::printf("standing 2,000-block tower: asleep costs %.3f of awake (goal <= 0.2)\n", asleep / awake);
    });
    return true;
}();

} // namespace
} // namespace destruct::bench
