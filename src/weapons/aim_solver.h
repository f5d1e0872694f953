// The launcher's aim: the launch direction whose flight passes through the point under the crosshair.
#pragma once

#include "platform/core/math.h"

#include <functional>
#include <optional>

namespace destruct {

/// How a projectile flies once launched: a speed at once along its launch direction, then a thrust along
/// that same direction (its body keeps its orientation) until it is as fast as `topSpeed`, pulled by gravity
/// and slowed by drag as the physics does it.
struct FlightModel {
    float launchSpeed = 0; ///< m/s given at launch
    float thrust = 0;      ///< m/s^2 along the launch direction while slower than `topSpeed`
    float topSpeed = 0;    ///< m/s where the thrust stops
    float drag = 0;        ///< per second: velocity shrinks by 1 / (1 + drag * step) each step
    Vec3 gravity{};        ///< m/s^2, zero for a body without gravity
    float step = 0.02f;    ///< s, the physics step
};

/// Where the path launched along `direction` from `from` crosses the distance of `target` (measured along
/// the line to it); empty when it falls or stops short within `maxSeconds`.
std::optional<Vec3> pathPointAtRange(Vec3 from, Vec3 direction, Vec3 target, const FlightModel& m,
                                     float maxSeconds = 12);

/// What a path segment from `a` to `b` first hits, if anything.
using SegmentHit = std::function<std::optional<Vec3>(Vec3 a, Vec3 b)>;

/// How far a landing is looked for along a path.
struct LandingSearch {
    float seconds = 12; ///< of flight
    float range = 1e9f; ///< m from the launch point; a path beyond it lands nowhere
    /// The path is asked about in chords of at least this many seconds of flight, and a chord that hits
    /// something again in five pieces along the arc, so few questions find the landing (a piece of a tenth
    /// of a second strays from the arc by about a centimetre).
    float chord = 0;
};

/// Where the path launched along `direction` from `from` first hits something `hit` reports; empty when it
/// hits nothing within the search.
std::optional<Vec3> pathLanding(Vec3 from, Vec3 direction, const FlightModel& m, const SegmentHit& hit,
                                const LandingSearch& search = {});

/// The launch direction whose path passes within `tolerance` of `target`, found by correcting the aim by
/// the miss a few times; empty when the projectile cannot reach it (too slow or too far).
std::optional<Vec3> solveAim(Vec3 from, Vec3 target, const FlightModel& m, float tolerance = 0.1f);

} // namespace destruct
