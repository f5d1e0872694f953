// poseHash and the console's `poses`, which prints it.
#include "platform/physics/pose_hash.h"

#include "platform/physics/rigidbody.h"
#include "platform/scene/console.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <cstdio>
#include <cstring>

namespace destruct {

uint64_t poseHash(Scene& scene) {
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

namespace {

/// `poses`: {"poses":HASH,"bodies":N}, the hash in hex as the benchmarks print their end state.
void cmdPoses(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (!a.empty()) return con.error("usage: poses");
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(poseHash(con.scene())));
    con.print({{"poses", hex}, {"bodies", con.scene().findAll<Rigidbody>().size()}});
}

const bool kRegistered = Console::addCommand("poses", cmdPoses);

} // namespace
} // namespace destruct
