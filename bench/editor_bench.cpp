// Level editor figures: writing the map text of 2,000 objects, loading 2,000 records at eight a frame, and
// one editor frame with 2,000 placed objects and a moving preview.
#include "bench_report.h"

#include "builder/builder.h"
#include "game/game_scene.h"
#include "maps/map_text.h"
#include "platform/scene/scene.h"
#include "platform/store/pref_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace destruct::bench {
namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// 2,000 stone cubes on a 50 x 40 grid, ten layers high, away from the build plate's middle.
std::string twoThousand() {
    std::string text;
    // A layer takes 200 records, 20 along x by 10 along z: record 1234 has x 4, y 17 and z 9.
    for (int i = 0; i < 2000; ++i)
        maptext::appendRecord(text, {0, i % 10, float(i % 20) - 10, 11.0f + float(i / 200),
                                     float((i / 20) % 10) + 8, 0, 0, 0, 1});
    return text;
}

void editorFigures() {
    // An in-memory store is made current before the game scene is built, so the run works on
    // preferences of its own. Declared before the scene, it is also destroyed after it.
    auto store = PrefStore::inMemory();
    PrefStore::setCurrent(store.get());
    Scene scene;
    Scene::setCurrent(&scene);
    buildGameScene(scene);
    // `Builder::B` is dereferenced straight after these frames, so the scene must have set it by
    // then.
    for (int i = 0; i < 40; ++i)
        scene.runFrame(1.0 / 60);
    Builder& b = *Builder::B;
    b.BuildStart();
    scene.runFrame(1.0 / 60);

    // This only starts the routine; the records arrive as frames run. At eight a frame, 2,000
    // records need 250 frames, which is the goal printed below.
    b.startRoutine(b.LoadFromString(twoThousand(), false, {}));
    int loadFrames = 0;
    double worst = 0, total = 0;
    // The wall count is taken outside the timed span, so its cost stays out of the figures. The
    // cap ends the loop if the count never reaches 2,000.
    while (scene.countWithTag("wall") < 2000 && loadFrames < 1000) {
        auto start = Clock::now();
        scene.runFrame(1.0 / 60);
        double ms = msSince(start);
        worst = std::max(worst, ms);
        total += ms;
        ++loadFrames;
    }
    // `max` keeps the mean from dividing by zero when no frame was needed.
    std::printf("2,000 records loaded over %d frames; frame mean %.2f ms, worst %.2f ms (goal: 250 frames, "
                "worst under 8 ms)\n",
                loadFrames, total / std::max(1, loadFrames), worst);

    constexpr int kWrites = 50;
    auto start = Clock::now();
    size_t length = 0;
    // Summing the lengths uses every result and gives the average size for the line below.
    for (int i = 0; i < kWrites; ++i)
        length += b.GetCurrentMapString().size();
    std::printf("map text of 2,000 objects (%zu characters) written in %.3f ms (goal: under 2 ms)\n",
                length / kWrites, msSince(start) / kWrites);

    constexpr int kFrames = 200;
    double frameTotal = 0, frameWorst = 0;
    for (int i = 0; i < kFrames; ++i) {
        // The aim moves 0.06 m along x each pass, from -6 to 5.94, so the preview has a new place
        // every frame. The call comes before the timer starts: only the frame is measured.
        b.AimAt(-6.0f + 0.06f * float(i), 10.5f, -4.0f, 0, 1, 0);
        auto t = Clock::now();
        scene.runFrame(1.0 / 60);
        double ms = msSince(t);
        frameTotal += ms;
        frameWorst = std::max(frameWorst, ms);
    }
    std::printf("editor frame with 2,000 objects and a moving preview: mean %.2f ms, worst %.2f ms (goal: "
                "under 2 ms)\n",
                frameTotal / kFrames, frameWorst);
    // Both current pointers are cleared while the scene and store still exist, so neither is left
    // pointing at a destroyed local.
    Scene::setCurrent(nullptr);
    PrefStore::setCurrent(nullptr);
}

const bool kReports = [] {
    addReport("editor", [] {
        loadGameContent();
        editorFigures();
    });
    return true;
}();

} // namespace
} // namespace destruct::bench
