// What every report prints beside its figures: the machine's load and where the bodies ended.
#include "bench_report.h"

#include "platform/physics/pose_hash.h"

#include <fstream>

namespace destruct::bench {

double loadAverage() {
    std::ifstream f("/proc/loadavg");
    double one = 0;
    f >> one;
    return one;
}

uint64_t endState(Scene& scene) {
    return poseHash(scene);
}

} // namespace destruct::bench
