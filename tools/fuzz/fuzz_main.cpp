// libFuzzer's entry: runs the fuzz target named by DESTRUCT_FUZZ_TARGET (./dev fuzz sets it).
#include "fuzz/fuzz_targets.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Picks one fuzz target from an environment variable at start-up and keeps it in this pointer,
// through which each input is then run.
const destruct::fuzz::FuzzTarget* g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* name = std::getenv("DESTRUCT_FUZZ_TARGET");
    g_target = name ? destruct::fuzz::findFuzzTarget(name) : nullptr;
    // An unset variable and an unknown name both exit here, so g_target is set before inputs
    // arrive.
    if (!g_target) {
        std::fprintf(stderr, "DESTRUCT_FUZZ_TARGET names none of:");
        for (const auto& t : destruct::fuzz::fuzzTargets())
            std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_target->run(data, size);
    return 0;
}
