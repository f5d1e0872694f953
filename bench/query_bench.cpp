// Raycast cost in big scenes: N aim rays a frame at a standing skyscraper and into a heap of fragments.
#include "bench_report.h"

#include "destruction/destructer.h"
#include "maps/mapper.h"
#include "platform/core/random.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "settings/scenesettings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace destruct::bench {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kRaysAFrame = 8;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct RayScene {
    Scene scene;
    scenesettings* ss = nullptr;
    RayScene() {
        Scene::setCurrent(&scene);
        ss = scene.createEntity("Settings")->add<scenesettings>();
        ss->forceTimeChange = true;
        ss->type = 3;
        ss->SetSpeed(0.3f);
        scene.instantiate(*TemplateLibrary::global().find("ground/flat"), {}, Quat{});
    }
    ~RayScene() { Scene::setCurrent(nullptr); }
    PhysicsWorld& world() { return scene.system<PhysicsWorld>(); }
};

/// Frames of kRaysAFrame rays each from `eye` toward points scattered about `target`; the first ray of a
/// frame follows the step and the code that moved things, the rest follow the ray before them. With
/// `moveBetween` a static marker is moved by code between rays, as an aim marker might be.
void castFrames(RayScene& s, const char* label, Vec3 eye, Vec3 target, float spread, int frames,
                Entity* moveBetween) {
    std::vector<double> first, rest;
    int hits = 0;
    Random rng;
    rng.seed(7);
    for (int f = 0; f < frames; ++f) {
        s.scene.runFrame(kFrame);
        for (int r = 0; r < kRaysAFrame; ++r) {
            if (moveBetween) moveBetween->transform().setPosition({float(r), -50, float(f)});
            Vec3 aim = target + Vec3{rng.range(-spread, spread), rng.range(-spread, spread), 0};
            double ms = timeMs([&] {
                if (s.world().raycast(eye, aim - eye, 300)) ++hits;
            });
            (r == 0 ? first : rest).push_back(ms * 1e3);
        }
    }
    std::printf("%-60s first ray of a frame %7.1f us, later rays %7.1f us (median), %d of %d hit, "
                "bodies %d, %d asleep, load %.1f\n",
                label, median(first), median(rest), hits, frames * kRaysAFrame, s.world().bodyCount(),
                s.world().sleepingBodyCount(), loadAverage());
}

/// A stone block without its body, moved by code between rays, as an aim marker might be.
Entity* staticBlock(RayScene& s) {
    Entity* e =
        s.scene.instantiate(*TemplateLibrary::global().find("blocks/stone_cube"), {0, -50, 0}, Quat{});
    e->get<Rigidbody>()->setEnabled(false);
    return e;
}

void skyscraperRays() {
    Random::global().seed(5);
    RayScene s;
    const Template* sky = TemplateLibrary::global().find("maps/towers/skyscraper");
    if (!sky) return (void)std::printf("skipped: no skyscraper map\n");
    s.scene.instantiate(*sky, Mapper::kMapPosition, Quat::identity());
    s.scene.runFrame(kFrame);
    s.ss->maxDebris = 2000;
    for (int i = 0; i < 150; ++i) // past the welding window
        s.scene.runFrame(kFrame);
    Vec3 eye{0, 15, -60};
    castFrames(s, "skyscraper standing", eye, {0, 30, 0}, 10, 60, nullptr);
    Entity* marker =
        s.scene.instantiate(*TemplateLibrary::global().find("blocks/stone_cube"), {0, -50, 0}, Quat{});
    marker->get<Rigidbody>()->setEnabled(false);
    castFrames(s, "skyscraper standing, a static block moved between rays", eye, {0, 30, 0}, 10, 60, marker);
    std::printf("  end state %016llx\n", static_cast<unsigned long long>(endState(s.scene)));
}

void fragmentRays() {
    Random::global().seed(6);
    RayScene s;
    const Template* cube = TemplateLibrary::global().find("blocks/stone_cube");
    std::vector<Destructer*> blocks;
    // 2.5 m apart, so each cube's heap is an island of its own and falls asleep when it rests.
    for (int i = 0; i < 200; ++i)
        blocks.push_back(
            s.scene.instantiate(*cube, {float(i % 16) * 2.5f, 10.5f, float(i / 16) * 2.5f}, Quat{})
                ->get<Destructer>());
    s.scene.runFrame(kFrame);
    s.ss->maxDebris = 10000;
    for (Destructer* d : blocks)
        d->Dead();
    Vec3 eye{20, 4, -30}, heap{20, 0.5f, 15};
    castFrames(s, "heap of fragments falling", eye, heap, 15, 60, nullptr);
    s.ss->SetSpeed(1);
    for (int i = 0; i < 720 && s.world().sleepingBodyCount() < s.world().bodyCount() * 99 / 100; ++i)
        s.scene.runFrame(kFrame);
    castFrames(s, "heap of fragments asleep", eye, heap, 15, 60, nullptr);
    castFrames(s, "heap of fragments asleep, a static block moved between rays", eye, heap, 15, 60,
               staticBlock(s));
    std::printf("  end state %016llx\n", static_cast<unsigned long long>(endState(s.scene)));
}

const bool kReport = addReport("raycasts", [] {
    loadGameContent();
    skyscraperRays();
    fragmentRays();
});

} // namespace
} // namespace destruct::bench
