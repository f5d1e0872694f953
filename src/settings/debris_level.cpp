// The debris detail level's tables, and the level read from the settings record.
#include "settings/debris_level.h"

#include "settings/scenesettings.h"

#include <algorithm>
#include <cmath>

namespace destruct::debris_level {

int current() {
    return scenesettings::SS ? std::clamp(scenesettings::SS->type, kLowest, kHighest) : 0;
}

float jointFactor(int level) {
    switch (level) {
    case 0:
        return 0.75f;
    case 1:
        return 0.82f;
    case 2:
        return 0.95f;
    default:
        return 1.0f;
    }
}

float massFactor(int level) {
    level = std::max(level, 0);
    return std::sqrt(1.0f / (2.0f * float(level + 1)));
}

} // namespace destruct::debris_level
