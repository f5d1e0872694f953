// Explosion and tornado figures: frame cost while a blast or a tornado works on a field of loose bodies.
#include "bench_report.h"

#include "explosions/charge.h"
#include "explosions/explosion.h"
#include "explosions/tornado.h"
#include "platform/core/random.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "settings/scenesettings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace destruct::bench {
namespace {

using Seconds = std::chrono::duration<double>;
constexpr double kFrame = 1.0 / 60;

/// `count` loose 0.5 m balls on flat ground in a square around the origin, settled and awake.
struct Field {
    Scene scene;
    explicit Field(int count) {
        Scene::setCurrent(&scene);
        auto* ss = scene.createEntity("Settings")->add<scenesettings>();
        ss->forceTimeChange = true;
        ss->SetSpeed(1);
        scene.instantiate(*TemplateLibrary::global().find("ground/flat"), {}, Quat{});
        // Finds the smallest square that holds `count`: 400 balls give a side of 20, 1,600 a side
        // of 40.
        int side = 1;
        while (side * side < count)
            ++side;
        for (int i = 0; i < count; ++i) {
            Entity* e = scene.createEntity("Ball");
            // Centres are 1 m apart, which leaves 0.5 m between balls. With a side of 20, ball 45
            // starts at x -5, z -8.
            e->transform().setPosition({float(i % side) - side / 2.0f, 10.3f, float(i / side) - side / 2.0f});
            e->add<SphereCollider>()->radius = 0.25f;
            e->add<Rigidbody>()->mass = 0.5f;
        }
        // With sleeping on, balls at rest could drop out of the simulation and make the quiet
        // baseline too cheap to compare against.
        scene.system<PhysicsWorld>().setSleepingEnabled(false);
        // Half a second of frames lets the balls drop and settle; the returned time is discarded.
        run(30);
    }
    ~Field() { Scene::setCurrent(nullptr); }
    /// Mean real seconds of `n` frames.
    double run(int n) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i)
            scene.runFrame(kFrame);
        return Seconds(std::chrono::steady_clock::now() - start).count() / n;
    }
};

void blast(int bodies) {
    Random::global().seed(3);
    Field f(bodies);
    // The baseline comes from the same field just before the blast, so the ratio compares the same
    // bodies on the same machine.
    double quiet = f.run(60);
    Entity* c =
        f.scene.instantiate(*TemplateLibrary::global().find("charges/placed_charge"), {0, 10.5f, 0}, Quat{});
    auto* charge = c->get<Charge>();
    // Radius and duration are set before `Dead` sets the charge off, so the blast starts with
    // them.
    charge->radius = 12;
    charge->duration = 1;
    charge->Dead();
    double loud = 0;
    size_t listed = 0;
    for (int i = 0; i < 60; ++i) {
        // Frames run one at a time so the explosions' lists can be read between them. Each adds a
        // sixtieth of its time, which makes `loud` a mean per frame, and the search below stays
        // untimed.
        loud += f.run(1) / 60;
        for (Explosion* x : f.scene.findAll<Explosion>())
            listed = std::max(listed, x->_objects.size());
    }
    std::printf("blast among %4d bodies: %.2f ms a frame quiet, %.2f ms with the volume (at most %zu "
                "listed), ratio %.2f\n",
                bodies, quiet * 1e3, loud * 1e3, listed, loud / quiet);
}

void tornado(int bodies) {
    Random::global().seed(4);
    Field f(bodies);
    double quiet = f.run(60);
    f.scene.instantiate(*TemplateLibrary::global().find("hazards/tornado"), {0, 10, 0}, Quat{});
    // Three seconds of frames pass untimed, so `windy` measures the tornado at work and not its
    // start.
    f.run(180); // spun up
    Tornado* t = f.scene.findFirst<Tornado>();
    double windy = f.run(60);
    // The pulled count is the list's size after the measured frames, or 0 if no tornado was found.
    std::printf("tornado among %4d bodies: %.2f ms a frame quiet, %.2f ms with it (%zu pulled), ratio %.2f\n",
                bodies, quiet * 1e3, windy * 1e3, t ? t->_objects.size() : 0, windy / quiet);
}

// The lambda runs once at static initialisation, and the returned value serves only to give the
// constant something to hold.
const bool kReports = [] {
    addReport("explosions", [] {
        loadGameContent();
        // Four times the bodies in the second run shows how the cost grows with the field.
        for (int n : {400, 1600})
            blast(n);
        for (int n : {400, 1600})
            tornado(n);
    });
    return true;
}();

} // namespace
} // namespace destruct::bench
