// BulletPhases: Bullet's profile zones timed through its zone hooks, and the split of a sub-step.
#include "bullet_phases.h"

#include <LinearMath/btQuickprof.h>

#include <cstdio>

namespace destruct::bench {

namespace {

// Bullet's hooks are plain functions with no user pointer, so they reach the live object through
// this. It is null outside a recording, and the hooks then do nothing.
BulletPhases* gRecording = nullptr;

void enterZone(const char* zone) {
    if (gRecording) gRecording->enter(zone);
}

void leaveZone() {
    if (gRecording) gRecording->leave();
}

/// The zones printed, in the order a sub-step runs them; each nests in none of the others.
struct Phase {
    const char* zone;
    const char* label;
};
constexpr Phase kPhases[] = {
    {"predictUnconstraintMotion", "predict"},
    {"updateAabbs", "bounds"},
    {"calculateOverlappingPairs", "pairs"},
    {"dispatchAllCollisionPairs", "narrow phase"},
    {"calculateSimulationIslands", "islands"},
    {"islandUnionFindAndQuickSort", "island sort"},
    {"solveGroupCacheFriendlySetup", "solver setup"},
    {"solveGroupCacheFriendlyIterations", "solver passes"},
    {"solveGroupCacheFriendlyFinish", "solver finish"},
    {"integrateTransforms", "integrate"},
};

} // namespace

// The initialisers save the hooks in force before the body replaces them, so the destructor can
// put them back.
BulletPhases::BulletPhases()
    : previousEnter_(btGetCurrentEnterProfileZoneFunc()), previousLeave_(btGetCurrentLeaveProfileZoneFunc()) {
    gRecording = this;
    btSetCustomEnterProfileZoneFunc(enterZone);
    btSetCustomLeaveProfileZoneFunc(leaveZone);
}

BulletPhases::~BulletPhases() {
    btSetCustomEnterProfileZoneFunc(previousEnter_);
    btSetCustomLeaveProfileZoneFunc(previousLeave_);
    gRecording = nullptr;
}

void BulletPhases::enter(const char* zone) {
    // Only the pointer is kept, so the name must stay valid until the matching `leave`, which
    // copies it into the map's key.
    open_.push_back({zone, std::chrono::steady_clock::now()});
}

void BulletPhases::leave() {
    // A zone already open when the hooks were installed ends here without an entry of its own.
    if (open_.empty()) return;
    // Zones close innermost first, so the last entry is the one ending. Its time includes the
    // zones nested in it, so totals overlap and must not be summed blindly.
    Total& t = totals_[open_.back().zone];
    t.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - open_.back().since)
                .count();
    ++t.calls;
    open_.pop_back();
}

void BulletPhases::print(double framesMs) const {
    auto step = totals_.find("internalSingleStepSimulation");
    // The sub-step count divides every figure below, so zero has to return here.
    if (step == totals_.end() || step->second.calls == 0)
        return (void)std::printf("  no Bullet sub-step ran\n");
    double n = double(step->second.calls);
    std::printf("  a sub-step (%ld) takes %.1f ms in Bullet:", step->second.calls, step->second.ms / n);
    for (const Phase& p : kPhases) {
        // Divided by sub-steps, not by the zone's own calls: three calls of 1 ms over two
        // sub-steps print 1.5.
        auto it = totals_.find(p.zone);
        if (it != totals_.end()) std::printf(" %s %.1f,", p.label, it->second.ms / n);
    }
    // `framesMs` must cover the same frames as the recording: 1,000 ms of frames with 100
    // sub-steps totalling 600 ms leaves 4.0 ms each.
    std::printf(" and %.1f ms of the frames' time besides (our layer and the game)\n",
                (framesMs - step->second.ms) / n);
}

} // namespace destruct::bench
