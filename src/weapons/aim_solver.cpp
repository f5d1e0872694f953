// The launcher's aim: step the flight as the physics does and correct the aim point by the miss.
#include "weapons/aim_solver.h"

#include <algorithm>
#include <vector>

namespace destruct {

namespace {
constexpr int kCorrections = 16;
constexpr size_t kRefinements = 5; // pieces a chord that hit something is asked about again

/// One physics step of the flight: thrust, gravity and drag change `v`; the next position is returned.
Vec3 stepFlight(Vec3 p, Vec3& v, Vec3 dir, const FlightModel& m, float h) {
    if (v.length() < m.topSpeed) v += dir * (m.thrust * h);
    v += m.gravity * h;
    v = v / (1 + m.drag * h);
    return p + v * h;
}
} // namespace

std::optional<Vec3> pathPointAtRange(Vec3 from, Vec3 direction, Vec3 target, const FlightModel& m,
                                     float maxSeconds) {
    Vec3 toTarget = target - from;
    float range = toTarget.length();
    if (range < 1e-4f) return target;
    Vec3 line = toTarget / range;
    Vec3 dir = direction.normalized();
    float h = std::max(m.step, 1e-3f);
    Vec3 p = from, v = dir * m.launchSpeed;
    float along = 0;
    for (float t = 0; t < maxSeconds; t += h) {
        Vec3 next = stepFlight(p, v, dir, m, h);
        float nextAlong = dot(next - from, line);
        if (nextAlong >= range) {
            float f = (range - along) / std::max(nextAlong - along, 1e-6f);
            return p + (next - p) * f;
        }
        p = next;
        along = nextAlong;
    }
    return std::nullopt;
}

std::optional<Vec3> pathLanding(Vec3 from, Vec3 direction, const FlightModel& m, const SegmentHit& hit,
                                const LandingSearch& search) {
    Vec3 dir = direction.normalized();
    float h = std::max(m.step, 1e-3f);
    Vec3 p = from, v = dir * m.launchSpeed;
    std::vector<Vec3> stretch{from}; // the steps since the path was last asked about
    float askedAt = 0;
    for (float t = 0; t < search.seconds; t += h) {
        p = stepFlight(p, v, dir, m, h);
        stretch.push_back(p);
        bool last = t + 2 * h >= search.seconds || (p - from).length() > search.range;
        if (t + h - askedAt < search.chord && !last) continue;
        if (hit(stretch.front(), p)) {
            // The chord cuts the arc short: ask again along the arc in a few shorter pieces.
            size_t stride = std::max<size_t>(1, (stretch.size() - 1) / kRefinements);
            for (size_t i = 0; i + 1 < stretch.size(); i += stride)
                if (std::optional<Vec3> at =
                        hit(stretch[i], stretch[std::min(i + stride, stretch.size() - 1)]))
                    return at;
        }
        if (last) break;
        stretch.assign(1, p);
        askedAt = t + h;
    }
    return std::nullopt;
}

std::optional<Vec3> solveAim(Vec3 from, Vec3 target, const FlightModel& m, float tolerance) {
    Vec3 aimPoint = target;
    for (int i = 0; i < kCorrections; ++i) {
        Vec3 dir = (aimPoint - from).normalized();
        // Aiming past straight up or down has no meaning for a launcher on a level rig.
        if (std::abs(dir.y) > 0.99f) return std::nullopt;
        std::optional<Vec3> at = pathPointAtRange(from, dir, target, m);
        if (!at) return std::nullopt;
        Vec3 miss = target - *at;
        if (miss.length() <= tolerance) return dir;
        aimPoint += miss;
    }
    return std::nullopt;
}

} // namespace destruct
