// The debris detail level: its range, what its lowest value means, and the strength and mass it sets.
#pragma once

namespace destruct::debris_level {

inline constexpr int kLowest = -1; ///< blocks never break
inline constexpr int kHighest = 5; ///< the finest debris

/// The level in force: the settings record's, held to the range (the console can write any number), or 0
/// when the scene has no record.
int current();

/// Whether blocks break at `level`: at the lowest they stay whole whatever hits them.
constexpr bool blocksBreak(int level) {
    return level > kLowest;
}

/// Strength factor of welds at `level`: coarse debris welds weaker (0.75, 0.82, 0.95 at 0, 1, 2), else 1.
float jointFactor(int level);

/// Mass factor of a fragment given a body of its own: sqrt(1 / (2 (level + 1))). The lowest level uses
/// level 0's: blocks don't break there, but rocket remains and shell pieces still become fragments.
float massFactor(int level);

} // namespace destruct::debris_level
