// Map figures: expanding the catalogue's layouts, building the game scene, and cloning the 2,000-block
// skyscraper as one template against 2,000 single block clones.
#include "bench_report.h"

#include "game/game_scene.h"
#include "maps/map_catalogue.h"
#include "maps/mapper.h"
#include "platform/render/material_library.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/store/pref_store.h"

#include <chrono>
#include <cstdio>

namespace destruct::bench {
namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Clone plus activation of the skyscraper, and of the same blocks cloned one by one, in milliseconds.
void skyscraperBuild() {
    // Both come from the global library, which `loadGameContent` fills. Without either one the
    // comparison is left out and prints nothing.
    const Template* sky = TemplateLibrary::global().find("maps/towers/skyscraper");
    const Template* cube = TemplateLibrary::global().find("blocks/stone_cube");
    if (!sky || !cube) return;
    double whole = 0, single = 0;
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        {
            // Each build gets a fresh scene, so neither variant pays for the other's blocks. The
            // time is read before the scope closes, which keeps the scene's destruction out of it.
            Scene scene;
            auto start = Clock::now();
            scene.instantiate(*sky, Mapper::kMapPosition, Quat::identity());
            // This frame belongs to the measurement: it brings in the activation that follows
            // cloning.
            scene.runFrame(1.0 / 60);
            whole += msSince(start);
        }
        {
            Scene scene;
            auto start = Clock::now();
            // Walks the template's own blocks, so the single clones match it in count and
            // placement. Every one is cloned as a stone cube, and adding the map position suffices
            // because the whole map is placed unrotated.
            for (Entity* block : sky->root().transform().children())
                scene.instantiate(*cube, block->transform().localPosition() + Mapper::kMapPosition,
                                  block->transform().localRotation());
            scene.runFrame(1.0 / 60);
            single += msSince(start);
        }
    }
    // Below 1 the single template is the faster way; 30 ms against 60 ms prints 0.50.
    std::printf(
        "skyscraper (%zu blocks) built in %.1f ms; the same count of single clones %.1f ms; ratio %.2f\n",
        sky->root().transform().childCount(), whole / kRounds, single / kRounds, whole / single);
}

void catalogueAndScene() {
    auto start = Clock::now();
    // Local libraries start empty, so this times a full read even though the global ones are
    // already loaded.
    TemplateLibrary templates;
    MaterialLibrary materials;
    templates.loadDirectory(DESTRUCT_DEFAULT_ASSETS "/templates");
    // Saved now because `start` is reused for the catalogue, which is handed the templates just
    // read.
    double templatesMs = msSince(start);
    MapCatalogue catalogue;
    start = Clock::now();
    catalogue.load(DESTRUCT_DEFAULT_ASSETS, templates, materials);
    std::printf("templates read in %.1f ms; map layouts expanded and catalogue read in %.1f ms\n",
                templatesMs, msSince(start));

    auto store = PrefStore::inMemory();
    PrefStore::setCurrent(store.get());
    Scene scene;
    Scene::setCurrent(&scene);
    start = Clock::now();
    scene.beginBuild();
    buildGameScene(scene);
    scene.endBuild();
    double buildMs = msSince(start);
    double firstFrame = 0;
    // Stops as soon as a map exists, or after 40 frames. `firstFrame` is overwritten on each pass,
    // so it ends up holding the frame that built the map and not the waiting before it.
    // `Mapper::M` is tested first because it may still be null.
    for (int i = 0; i < 40 && !(Mapper::M && Mapper::M->cmap); ++i) {
        start = Clock::now();
        scene.runFrame(1.0 / 60);
        firstFrame = msSince(start);
    }
    std::printf("game scene built in %.1f ms; the frame that builds the first map takes %.1f ms\n", buildMs,
                firstFrame);
    // Cleared before the scene and store go out of scope, so the next report does not find a dead
    // scene as the current one.
    Scene::setCurrent(nullptr);
    PrefStore::setCurrent(nullptr);
}

// Registration happens before `main` picks reports by name, so "maps" is what `--report` must be
// given.
const bool kReports = [] {
    addReport("maps", [] {
        loadGameContent();
        catalogueAndScene();
        skyscraperBuild();
    });
    return true;
}();

} // namespace
} // namespace destruct::bench
