// The quality presets and the process-wide quality state.
#include "platform/render/quality_settings.h"

#include <algorithm>
#include <array>

namespace destruct {

namespace {

using SQ = ShadowQuality;
using SR = ShadowResolution;
using SP = ShadowProjection;

// A row's position is its level number, so the order must match kDefaultLevel and kCustomLevel.
// Custom starts with the same values as High.
std::array<QualityLevel, QualitySettings::kLevelCount> presets() {
    // name, AA, texture halvings, shadows, resolution, projection, cascades, distance, upload ms, vsync.
    // Every shadow setup is one of the custom panel's shadow options, so a preset survives entering custom.
    return {{
        {"Very Low", 0, 1, SQ::Disable, SR::Low, SP::CloseFit, 0, 15, 1, 0},
        {"Low", 0, 0, SQ::HardOnly, SR::Low, SP::CloseFit, 0, 20, 2, 0},
        {"Medium", 0, 0, SQ::HardOnly, SR::Medium, SP::CloseFit, 2, 40, 2, 1},
        {"High", 2, 0, SQ::All, SR::High, SP::StableFit, 2, 70, 2, 1},
        {"Very High", 4, 0, SQ::All, SR::High, SP::StableFit, 2, 100, 4, 1},
        {"Ultra", 8, 0, SQ::All, SR::VeryHigh, SP::StableFit, 4, 150, 4, 1},
        {"Custom", 2, 0, SQ::All, SR::High, SP::StableFit, 2, 70, 2, 1},
    }};
}

// Edits made through current() or level() land in `levels` and outlive a level switch. `current`
// is written only after clamping, so it can index the array unchecked.
struct State {
    std::array<QualityLevel, QualitySettings::kLevelCount> levels = presets();
    int current = QualitySettings::kDefaultLevel;
    int targetFrameRate = -1;
    int refreshRate = 60;
};

// A function-local static is built on the first call, so initialisers in other source files can
// use the settings whatever order they run in.
State& state() {
    static State s;
    return s;
}

// Out-of-range levels go to the nearest end: -2 gives 0 and 9 gives 6.
int clampLevel(int i) {
    return std::clamp(i, 0, QualitySettings::kLevelCount - 1);
}

} // namespace

int QualitySettings::qualityLevel() {
    return state().current;
}
void QualitySettings::setQualityLevel(int level) {
    state().current = clampLevel(level);
}
QualityLevel& QualitySettings::current() {
    return state().levels[size_t(state().current)];
}
QualityLevel& QualitySettings::level(int i) {
    return state().levels[size_t(clampLevel(i))];
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (auto& l : state().levels)
        out.push_back(l.name);
    return out;
}

int QualitySettings::targetFrameRate() {
    return state().targetFrameRate;
}
void QualitySettings::setTargetFrameRate(int fps) {
    state().targetFrameRate = fps;
}
int QualitySettings::displayRefreshRate() {
    return state().refreshRate;
}
void QualitySettings::setDisplayRefreshRate(int hz) {
    // Zero or a negative rate falls back to 60, so readers can divide by it.
    state().refreshRate = hz > 0 ? hz : 60;
}

void QualitySettings::reset() {
    // Assigns in place: references from current() or level() stay valid but now show preset
    // values. The reported refresh rate returns to 60 as well.
    state() = State{};
}

int QualitySettings::shadowMapSize(ShadowResolution r) {
    switch (r) {
    case SR::Low:
        return 512;
    case SR::Medium:
        return 1024;
    case SR::High:
        return 2048;
    case SR::VeryHigh:
        return 4096;
    }
    // Reached only by a value cast from outside the enumerators.
    return 1024;
}

} // namespace destruct
