// Frame clock arithmetic.
#include "platform/core/time.h"

#include <algorithm>

namespace destruct {

void Clock::beginFrame(double realDelta) {
    realDelta = std::max(0.0, realDelta);
    unscaledDeltaTime = float(realDelta);
    realtimeSinceStartup += realDelta;
    double game = std::min(realDelta * double(std::max(0.0f, timeScale)), double(maximumDeltaTime));
    deltaTime = float(std::max(0.0, game));
    time += deltaTime;
    fixedResidual += deltaTime;
    ++frameCount;
}

bool Clock::takeFixedStep() {
    if (fixedDeltaTime <= 0) {
        fixedResidual = 0;
        return false;
    }
    // A tiny tolerance keeps float rounding from dropping a step that is due.
    if (fixedResidual + 1e-9 < double(fixedDeltaTime)) return false;
    fixedResidual -= fixedDeltaTime;
    fixedTime += fixedDeltaTime;
    return true;
}

} // namespace destruct
