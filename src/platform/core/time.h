// The engine clock: real and game time, time scale, fixed step and the catch-up limit.
#pragma once

#include <cstdint>

namespace destruct {

/// One clock per scene runner; the frame loop alone advances it and owns the fixed-step residual.
struct Clock {
    float timeScale = 1.0f;              ///< game seconds per real second, >= 0
    float fixedDeltaTime = 0.02f;        ///< game seconds per physics step
    float maximumDeltaTime = 0.3333333f; ///< largest game delta of one frame (catch-up limit)

    double time = 0;                 ///< game seconds since start
    double realtimeSinceStartup = 0; ///< real seconds since start
    float deltaTime = 0;             ///< game seconds of the current frame
    float unscaledDeltaTime = 0;     ///< real seconds of the current frame
    double fixedTime = 0;            ///< game time at the last physics step
    int64_t frameCount = 0;          ///< frames begun since start
    double fixedResidual = 0;        ///< game time not yet covered by physics steps

    /// Starts a frame of `realDelta` real seconds: game delta = min(real * scale, catch-up limit).
    void beginFrame(double realDelta);
    /// Whether the residual holds a whole fixed step, so the frame will take one more.
    bool fixedStepDue() const;
    /// Takes one fixed step out of the residual if a whole one is there; false when none is left.
    bool takeFixedStep();
};

/// Whether a clock at `now` has reached `wakeAt`, for waits that end in the frame at which their time
/// has passed in exact arithmetic. The clocks and the waits carry rounding (a wait is often a float
/// constant: 0.1f lies just above 0.1), so a wake-up within a thousandth of the frame's own delta counts
/// as reached; a whole-frame error is never accepted.
bool timeReached(double now, double wakeAt, float frameDelta);

} // namespace destruct
