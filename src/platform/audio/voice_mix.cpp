// Voice mixing with linear interpolation between clip frames.
#include "platform/audio/voice_mix.h"

#include <cmath>

namespace destruct {

bool mixVoice(const MixVoice& v, double& position, float* out, int frames, int outputRate) {
    const AudioClip& clip = *v.clip;
    const int64_t n = clip.frames();
    if (n == 0 || outputRate <= 0) return false;
    const double step = double(v.pitch) * clip.sampleRate() / outputRate;
    const double length = double(n);
    const bool stereo = clip.channels() == 2;
    for (int i = 0; i < frames; ++i) {
        if (v.loop && position >= length) position = std::fmod(position, length);
        if (position >= length) return false;
        int64_t a = int64_t(position);
        // The frame after the last is the first when looping, so the seam is smooth.
        int64_t b = a + 1 < n ? a + 1 : (v.loop ? 0 : a);
        float t = float(position - double(a));
        float left = clip.sample(a, 0) + (clip.sample(b, 0) - clip.sample(a, 0)) * t;
        float right = stereo ? clip.sample(a, 1) + (clip.sample(b, 1) - clip.sample(a, 1)) * t : left;
        out[2 * i] += left * v.gainLeft;
        out[2 * i + 1] += right * v.gainRight;
        position += step;
        if (v.loop && position >= length) position = std::fmod(position, length);
    }
    return v.loop || position < length;
}

} // namespace destruct
