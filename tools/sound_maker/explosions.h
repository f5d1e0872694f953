// Explosion sounds of both effect packs, from a small charge to a heavy blast.
#pragma once

#include "dsp.h"

namespace sound {

/// 0 small, 1 medium, 2 large.
struct BlastSize {
    double seconds; ///< length of the file
    double weight;  ///< 0 .. 1: lower thump, longer body and rumble
};

/// The first pack: a deep thump, a filtered noise body whose brightness falls away, a long rumble.
Buffer makeBlast(const BlastSize& size, const std::string& seedName);
/// The second pack: a lighter thump, sharp crackles thinning out, hiss and a short echo.
Buffer makeCrackleBlast(const BlastSize& size, const std::string& seedName);

} // namespace sound
