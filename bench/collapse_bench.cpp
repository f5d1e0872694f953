// Big-collapse figures: the skyscraper demolished, 10,000 fragments moving and asleep, each beside its goal.
#include "bench_report.h"
#include "bullet_phases.h"

#include "destruction/destructer.h"
#include "explosions/charge.h"
#include "maps/mapper.h"
#include "platform/core/random.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "settings/scenesettings.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace destruct::bench {
namespace {

constexpr double kFrame = 1.0 / 60;

/// Real frame times of a run, in milliseconds, with the Bullet sub-steps each frame ran.
struct FrameTimes {
    std::vector<double> ms;
    std::vector<int> subSteps;
    double totalMs() const { return std::accumulate(ms.begin(), ms.end(), 0.0); }
    double fps() const { return 1e3 * double(ms.size()) / totalMs(); }
    double percentile(double q) const {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[size_t(double(s.size() - 1) * q)];
    }
};

FrameTimes runFrames(Scene& scene, int frames) {
    FrameTimes t;
    PhysicsWorld& world = scene.system<PhysicsWorld>();
    for (int i = 0; i < frames; ++i) {
        uint64_t before = world.subStepsTaken();
        auto start = std::chrono::steady_clock::now();
        scene.runFrame(kFrame);
        t.ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        t.subSteps.push_back(int(world.subStepsTaken() - before));
    }
    return t;
}

/// At time scale 1 a game step spans several frames; run whole, all its Bullet sub-steps fall in one.
void printSpread(const FrameTimes& t, Scene& scene) {
    const Clock& c = scene.clock();
    double framesPerStep = c.fixedDeltaTime / (c.timeScale * kFrame);
    int most = t.subSteps.empty() ? 0 : *std::max_element(t.subSteps.begin(), t.subSteps.end());
    std::printf("  a step of %.4f s spans %.1f frames; the most sub-steps one frame ran: %d\n",
                c.fixedDeltaTime, framesPerStep, most);
}

/// Frames that ran a physics step and frames that ran none: the second kind is the scene's own work.
void printStepSplit(const FrameTimes& t) {
    double msWith = 0, msWithout = 0;
    int with = 0;
    for (size_t i = 0; i < t.ms.size(); ++i) {
        bool stepped = t.subSteps[i] > 0;
        with += stepped;
        (stepped ? msWith : msWithout) += t.ms[i];
    }
    int without = int(t.ms.size()) - with;
    std::printf("  %d frames with a physics step, mean %.2f ms; %d without one, mean %.3f ms\n", with,
                with ? msWith / with : 0.0, without, without ? msWithout / without : 0.0);
}

/// One scene with the game's settings object, on flat ground, debris detail 3.
struct CollapseScene {
    Scene scene;
    scenesettings* ss = nullptr;

    CollapseScene(int budget, float speedSetting) {
        Scene::setCurrent(&scene);
        ss = scene.createEntity("Settings")->add<scenesettings>();
        ss->forceTimeChange = true;
        ss->type = 3;
        ss->maxDebris = budget;
        ss->SetSpeed(speedSetting);
        scene.instantiate(*TemplateLibrary::global().find("ground/flat"), {}, Quat{});
    }
    ~CollapseScene() { Scene::setCurrent(nullptr); }
    PhysicsWorld& world() { return scene.system<PhysicsWorld>(); }
    void budget(int n) { ss->maxDebris = n; } // the stored limit replaces it at activation
};

void printRow(const char* label, const FrameTimes& t, const char* goal, Scene& scene) {
    PhysicsWorld& w = scene.system<PhysicsWorld>();
    std::printf(
        "%-58s %6.1f frames/s  p99 %7.1f ms  max %7.1f ms  (goal %s)  bodies %d, %d asleep, load %.1f\n",
        label, t.fps(), t.percentile(0.99), t.percentile(1.0), goal, w.bodyCount(), w.sleepingBodyCount(),
        loadAverage());
    std::printf("  end state %016llx\n", static_cast<unsigned long long>(endState(scene)));
}

/// Demolition charges along the skyscraper's bottom storey: it comes down for certain.
void chargeTheBase(Scene& scene, Entity& map) {
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (Entity* b : map.transform().children()) {
        Vec3 p = b->transform().position();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const Template* t = TemplateLibrary::global().find("charges/placed_charge");
    std::vector<Charge*> charges;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            Vec3 at{lo.x + (hi.x - lo.x) * float(i) / 2, lo.y, lo.z + (hi.z - lo.z) * float(k) / 2};
            charges.push_back(scene.instantiate(*t, at, Quat{})->get<Charge>());
        }
    for (Charge* c : charges)
        c->Dead();
}

/// What is left of a map's blocks: how many, and how many still stand within 0.5 m of where they began.
void printBlocks(Entity& map, const std::vector<std::pair<Ref<Destructer>, Vec3>>& at) {
    int left = 0, standing = 0;
    for (auto& [d, p] : at) {
        if (!d || d->destroying()) continue;
        ++left;
        standing += distance(d->transform().position(), p) < 0.5f;
    }
    (void)map;
    std::printf("  blocks: %zu at first, %d whole, %d where they stood\n", at.size(), left, standing);
}

std::vector<std::pair<Ref<Destructer>, Vec3>> blocksOf(Entity& map) {
    std::vector<std::pair<Ref<Destructer>, Vec3>> at;
    for (Destructer* d : map.getAllInChildren<Destructer>(true))
        at.push_back({Ref<Destructer>(d), d->transform().position()});
    return at;
}

void printChunks(PhysicsWorld& w) {
    std::map<std::string, double> s;
    w.addStats(s);
    std::printf("  chunks %.0f (%.0f blocks), constraints %.0f, splits %.0f costing %.1f ms in all\n",
                s["chunks"], s["chunkMembers"], s["joints"], s["total.chunkSplits"], s["total.chunkSplitMs"]);
}

/// With chunks, on until the standing map has formed them (its blocks at rest long enough), at most 600
/// frames more: a player looks at a map for some seconds before the first shot.
void settleIntoChunks(Scene& scene) {
    PhysicsWorld& w = scene.system<PhysicsWorld>();
    double last = -1;
    for (int i = 0, still = 0; i < 600 && still < 30; ++i) {
        scene.runFrame(kFrame);
        std::map<std::string, double> s;
        w.addStats(s);
        still = s["chunkMembers"] > 0 && s["chunkMembers"] == last ? still + 1 : 0;
        last = s["chunkMembers"];
    }
}

void skyscraper(float speedSetting, const char* label, const char* goal, int frames, bool spread = false,
                bool chunks = false) {
    Random::global().seed(5);
    CollapseScene c(2000, 0.3f);
    c.world().setSpreadSubSteps(spread);
    c.world().setChunking(chunks);
    const Template* sky = TemplateLibrary::global().find("maps/towers/skyscraper");
    if (!sky) return (void)std::printf("skipped: no skyscraper map\n");
    Entity* map = c.scene.instantiate(*sky, Mapper::kMapPosition, Quat::identity());
    c.scene.runFrame(kFrame);
    c.budget(2000);
    runFrames(c.scene, 150); // past the welding window, at the default slow motion
    if (chunks) settleIntoChunks(c.scene);
    std::map<std::string, double> stats;
    c.world().addStats(stats);
    std::printf("skyscraper welded: %zu welds solved as %.0f constraints\n",
                map->getAllInChildren<FixedJoint>(true).size(), stats["joints"]);
    if (chunks) printChunks(c.world());
    auto at = blocksOf(*map);
    c.ss->SetSpeed(speedSetting);
    chargeTheBase(c.scene, *map);
    BulletPhases phases;
    FrameTimes t = runFrames(c.scene, frames);
    printRow(label, t, goal, c.scene);
    printBlocks(*map, at);
    if (chunks) printChunks(c.world());
    printStepSplit(t);
    phases.print(t.totalMs());
    if (speedSetting == 1) printSpread(t, c.scene);
}

/// 1,000 stone cubes broken at once, at detail 3 well over 10,000 pieces; the budget keeps 10,000. `spacing`
/// metres between cube centres: 1.05 lays them in one touching layer.
void breakCubes(CollapseScene& c, float spacing) {
    const Template* cube = TemplateLibrary::global().find("blocks/stone_cube");
    std::vector<Destructer*> blocks;
    for (int i = 0; i < 1000; ++i)
        blocks.push_back(
            c.scene.instantiate(*cube, {float(i % 32) * spacing, 10.5f, float(i / 32) * spacing}, Quat{})
                ->get<Destructer>());
    c.scene.runFrame(kFrame);
    c.budget(10000);
    for (Destructer* d : blocks)
        d->Dead();
    c.scene.runFrame(kFrame);
}

void fragments(float speedSetting, int movingFrames, const char* movingLabel, const char* movingGoal,
               bool spread = false, bool chunks = false) {
    Random::global().seed(6);
    CollapseScene c(10000, speedSetting);
    c.world().setSpreadSubSteps(spread);
    c.world().setChunking(chunks);
    breakCubes(c, 1.05f);
    BulletPhases phases;
    FrameTimes t = runFrames(c.scene, movingFrames);
    printRow(movingLabel, t, movingGoal, c.scene);
    if (chunks) printChunks(c.world());
    phases.print(t.totalMs());
    if (speedSetting == 1) printSpread(t, c.scene);
}

/// The same cubes 2.5 m apart, so each cube's heap is an island of its own and falls asleep when it
/// rests. In one touching layer the 10,000 pieces are one island, which Bullet puts to sleep only when
/// every piece has rested for a second at once: the welds between fragments give way one by one for
/// many seconds after the break, each wakes its bodies, and the layer is still awake after 12 s.
void fragmentsAsleep() {
    Random::global().seed(6);
    CollapseScene c(10000, 1);
    breakCubes(c, 2.5f);
    int frames = 0;
    for (; frames < 720 && c.world().sleepingBodyCount() < c.world().bodyCount() * 99 / 100; ++frames)
        c.scene.runFrame(kFrame);
    std::printf("  (asleep after %.1f game seconds)\n", double(frames + 1) * kFrame);
    BulletPhases phases;
    FrameTimes t = runFrames(c.scene, 60);
    printRow("10,000 fragments, all asleep, time scale 1", t, "60 frames/s", c.scene);
    printStepSplit(t);
    phases.print(t.totalMs());
}

/// Every block of the map's bottom layer broken at once: the map comes down on its fragments.
void breakTheBase(Entity& map) {
    float lo = 1e9f;
    for (Entity* b : map.transform().children())
        lo = std::min(lo, b->transform().position().y);
    std::vector<Destructer*> base;
    for (Entity* b : map.transform().children())
        if (b->transform().position().y < lo + 0.6f)
            if (auto* d = b->get<Destructer>()) base.push_back(d);
    for (Destructer* d : base)
        d->Dead();
}

/// A mid-size map of the game on flat ground, let weld at the default slow motion, then brought down at
/// time scale 1 by breaking its bottom layer: the frames' p99 and max with its steps run whole and
/// spread. No charges: an explosion's particles draw from the game's random numbers every frame, so
/// with the step's events told later the fragments drawn differ (docs/performance.md).
void midSize(const char* map, const char* label, bool spread, bool chunks = false) {
    Random::global().seed(7);
    CollapseScene c(2000, 0.3f);
    c.world().setSpreadSubSteps(spread);
    c.world().setChunking(chunks);
    const Template* t = TemplateLibrary::global().find(map);
    if (!t) return (void)std::printf("skipped: no map %s\n", map);
    Entity* built = c.scene.instantiate(*t, Mapper::kMapPosition, Quat::identity());
    c.scene.runFrame(kFrame);
    c.budget(2000);
    runFrames(c.scene, 150);
    if (chunks) settleIntoChunks(c.scene);
    c.ss->SetSpeed(1);
    breakTheBase(*built);
    FrameTimes f = runFrames(c.scene, 180);
    printRow(label, f, "p99 and max < 33 ms", c.scene);
    if (chunks) printChunks(c.world());
    printSpread(f, c.scene);
}

const bool kReports = [] {
    addReport("collapse-skyscraper", [] {
        loadGameContent();
        skyscraper(1, "skyscraper demolished, time scale 1, each step whole", "60 frames/s, p99 < 33 ms", 120,
                   false);
        skyscraper(1, "skyscraper demolished, time scale 1, sub-steps spread", "60 frames/s, p99 < 33 ms",
                   120, true);
        skyscraper(0.3f, "skyscraper demolished, debris budget 2,000, time scale 0.09", "120 frames/s", 240);
        skyscraper(1, "skyscraper demolished, time scale 1, whole, chunks", "60 frames/s, p99 < 33 ms", 120,
                   false, true);
        skyscraper(0.3f, "skyscraper demolished, time scale 0.09, chunks", "120 frames/s", 240, false, true);
    });
    addReport("collapse-fragments", [] {
        loadGameContent();
        fragments(1, 60, "10,000 fragments moving (first game second), time scale 1, whole", "30 frames/s",
                  false);
        fragments(1, 60, "10,000 fragments moving (first game second), time scale 1, spread", "30 frames/s",
                  true);
        fragments(0.3f, 120, "10,000 fragments moving (first 120 frames), time scale 0.09", "60 frames/s");
        fragments(1, 60, "10,000 fragments moving (first game second), time scale 1, whole, chunks",
                  "30 frames/s", false, true);
        fragments(0.3f, 120, "10,000 fragments moving (first 120 frames), time scale 0.09, chunks",
                  "60 frames/s", false, true);
        fragmentsAsleep();
    });
    addReport("collapse-mid", [] {
        loadGameContent();
        for (const char* map : {"maps/fortresses/castle", "maps/towers/twin_towers"}) {
            std::printf("%s brought down at time scale 1\n", map);
            midSize(map, "  each step whole", false);
            midSize(map, "  sub-steps spread", true);
            midSize(map, "  each step whole, chunks", false, true);
        }
    });
    return true;
}();

} // namespace
} // namespace destruct::bench
