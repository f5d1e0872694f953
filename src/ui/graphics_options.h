// The custom graphics panel's option tables (anti-aliasing, texture quality, shadows) and their inverses.
#pragma once

#include "platform/render/quality_settings.h"

namespace destruct::graphics {

inline constexpr int kAAOptions = 4;      ///< off, 2, 4, 8 samples
inline constexpr int kTextureOptions = 4; ///< one eighth, one quarter, half, full resolution
inline constexpr int kShadowOptions = 5;  ///< off, hard low, hard medium, soft high, soft very high

/// Samples per pixel of an anti-aliasing option (clamped into the table).
int aaSamples(int option);
/// The option showing a sample count: 0 for none, and the largest table entry not above it otherwise.
int aaOption(int samples);
/// Halvings of every texture's resolution for a texture option: option 3 is full resolution.
int textureHalvings(int option);
int textureOption(int halvings);
/// Applies a shadow option's row; option 0 only disables shadows and leaves the rest as it was.
void applyShadowOption(QualityLevel& level, int option);
/// 0 when shadows are off, else 1 (low) to 4 (very high) by the shadow resolution.
int shadowOption(const QualityLevel& level);

} // namespace destruct::graphics
