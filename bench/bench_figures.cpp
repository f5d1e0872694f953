// What every report prints beside its figures: the machine's load and where the bodies ended.
#include "bench_report.h"

#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <cstring>
#include <fstream>

namespace destruct::bench {

double loadAverage() {
    std::ifstream f("/proc/loadavg");
    double one = 0;
    f >> one;
    return one;
}

uint64_t endState(Scene& scene) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    };
    for (Rigidbody* b : scene.findAll<Rigidbody>()) {
        Vec3 p = b->transform().position();
        Quat q = b->transform().rotation();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
            mix(f);
    }
    return h;
}

} // namespace destruct::bench
