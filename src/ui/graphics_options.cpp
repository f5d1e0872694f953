// The custom graphics panel's option tables.
#include "ui/graphics_options.h"

#include <algorithm>
#include <array>

namespace destruct::graphics {

namespace {

// Indexed by option and kept in ascending order, which aaOption relies on. Raising kAAOptions
// without adding a value would append a 0, and aaOption would then pick that entry.
constexpr std::array<int, kAAOptions> kSamples{0, 2, 4, 8};

struct ShadowRow {
    ShadowQuality shadows;
    ShadowResolution resolution;
    ShadowProjection projection;
    int cascades;
};

// Rows 1..4 of the shadow table; row 0 only switches shadows off.
constexpr std::array<ShadowRow, kShadowOptions - 1> kShadowRows{{
    {ShadowQuality::HardOnly, ShadowResolution::Low, ShadowProjection::CloseFit, 0},
    {ShadowQuality::HardOnly, ShadowResolution::Medium, ShadowProjection::CloseFit, 2},
    {ShadowQuality::All, ShadowResolution::High, ShadowProjection::StableFit, 2},
    {ShadowQuality::All, ShadowResolution::VeryHigh, ShadowProjection::StableFit, 4},
}};

} // namespace

int aaSamples(int option) {
    return kSamples[size_t(std::clamp(option, 0, kAAOptions - 1))];
}

// Keeps the last entry that fits: 6 samples pass 0, 2 and 4 and give option 2, while a negative
// count gives 0.
int aaOption(int samples) {
    int option = 0;
    for (int i = 0; i < kAAOptions; ++i)
        if (kSamples[size_t(i)] <= samples) option = i;
    return option;
}

int textureHalvings(int option) {
    return kTextureOptions - 1 - std::clamp(option, 0, kTextureOptions - 1);
}

// The same subtraction undoes itself: option 1 is 2 halvings, and 2 halvings is option 1.
int textureOption(int halvings) {
    return kTextureOptions - 1 - std::clamp(halvings, 0, kTextureOptions - 1);
}

void applyShadowOption(QualityLevel& level, int option) {
    option = std::clamp(option, 0, kShadowOptions - 1);
    if (option == 0) {
        level.shadows = ShadowQuality::Disable;
        return;
    }
    // Row 0 has no table entry, hence the shift: option 3 reads entry 2.
    const ShadowRow& row = kShadowRows[size_t(option - 1)];
    level.shadows = row.shadows;
    level.shadowResolution = row.resolution;
    level.shadowProjection = row.projection;
    level.shadowCascades = row.cascades;
}

// Only the resolution picks the option, so each row needs its own. Disabled shadows are tested
// first because switching them off leaves the old resolution in place.
int shadowOption(const QualityLevel& level) {
    if (level.shadows == ShadowQuality::Disable) return 0;
    return 1 + std::clamp(int(level.shadowResolution), 0, kShadowOptions - 2);
}

} // namespace destruct::graphics
