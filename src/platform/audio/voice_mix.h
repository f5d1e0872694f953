// Voice mixing: adds playing clips, resampled and panned, into an interleaved stereo float buffer.
#pragma once

#include "platform/audio/audio_clip.h"

#include <cstdint>
#include <memory>

namespace destruct {

/// One playing sound as the mixer hands it to the output; a plain value copied between threads.
struct MixVoice {
    uint64_t id = 0;                       ///< new for every play(): an unseen id starts at `time`
    std::shared_ptr<const AudioClip> clip; ///< never null
    double time = 0;                       ///< clip seconds when the voice was handed over
    float pitch = 1;                       ///< playback speed, >= 0
    bool loop = false;
    float gainLeft = 1, gainRight = 1; ///< linear gains with volume, master volume, distance and pan
};

/// Adds `frames` stereo frames of `v` to `out` (2 * frames floats) at `outputRate` frames per second,
/// reading from clip frame `position` and advancing it. False once a non-looping voice has run out.
bool mixVoice(const MixVoice& v, double& position, float* out, int frames, int outputRate);

} // namespace destruct
