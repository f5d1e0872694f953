// Frame clock arithmetic.
#include "platform/core/time.h"

#include <algorithm>

namespace destruct {

void Clock::beginFrame(double realDelta) {
    realDelta = std::max(0.0, realDelta);
    unscaledDeltaTime = float(realDelta);
    realtimeSinceStartup += realDelta;
    double game = std::min(realDelta * double(std::max(0.0f, timeScale)), double(maximumDeltaTime));
    game = std::max(0.0, game);
    deltaTime = float(game);
    // The clocks add the double-precision delta: summing the float copy lets 0.02 s frames fall short
    // of 0.1 s after five frames, and every timed wait would then run a frame long.
    time += game;
    fixedResidual += game;
    ++frameCount;
}

bool timeReached(double now, double wakeAt, float frameDelta) {
    return now + std::max(1e-9, 1e-3 * double(frameDelta)) >= wakeAt;
}

bool Clock::fixedStepDue() const {
    // A tiny tolerance keeps float rounding from dropping a step that is due.
    return fixedDeltaTime > 0 && fixedResidual + 1e-9 >= double(fixedDeltaTime);
}

bool Clock::takeFixedStep() {
    if (fixedDeltaTime <= 0) {
        fixedResidual = 0;
        return false;
    }
    if (!fixedStepDue()) return false;
    fixedResidual -= fixedDeltaTime;
    fixedTime += fixedDeltaTime;
    return true;
}

} // namespace destruct
