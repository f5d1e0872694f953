// The background music: a calm loop of pad chords, a bass line, arpeggios and soft drums.
#pragma once

#include "dsp.h"

namespace sound {

/// 16 bars at 90 beats a minute (about 43 s); notes that ring past the end wrap to the start.
Buffer makeMusicLoop(const std::string& seedName);

} // namespace sound
