// The list of fuzz targets the program was linked with.
#include "fuzz/fuzz_targets.h"

namespace destruct::fuzz {

std::vector<FuzzTarget>& fuzzTargets() {
    static std::vector<FuzzTarget> targets;
    return targets;
}

const FuzzTarget* findFuzzTarget(const std::string& name) {
    for (const FuzzTarget& t : fuzzTargets())
        if (name == t.name) return &t;
    return nullptr;
}

} // namespace destruct::fuzz
