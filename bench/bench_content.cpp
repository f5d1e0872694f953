// The game's assets for the reports that build its scenes, loaded once a run.
#include "bench_report.h"

#include "game/content.h"
#include "platform/core/log.h"

#include <cstdio>

namespace destruct::bench {

void loadGameContent() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    log::setQuiet(true);
    for (auto& e : loadContent(DESTRUCT_DEFAULT_ASSETS))
        std::printf("asset problem: %s\n", e.c_str());
}

} // namespace destruct::bench
