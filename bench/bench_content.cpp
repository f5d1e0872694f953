// The game's assets for the reports that build its scenes, loaded once a run.
#include "bench_report.h"

#include "game/content.h"
#include "platform/core/log.h"

#include <cstdio>
#include <cstdlib>

namespace destruct::bench {

void loadGameContent() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    log::setQuiet(true);
    // DESTRUCT_ASSETS, as for the game, measures content changes side by side with one binary.
    const char* dir = std::getenv("DESTRUCT_ASSETS");
    for (auto& e : loadContent(dir ? dir : DESTRUCT_DEFAULT_ASSETS))
        std::printf("asset problem: %s\n", e.c_str());
}

} // namespace destruct::bench
