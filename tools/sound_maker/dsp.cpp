// Noise, filter and buffer helpers for the sound maker.
#include "dsp.h"

#include <algorithm>

namespace sound {

// Supplies the random numbers, the filter and the in-place buffer passes that sounds are built
// from. Noise and Svf carry state from call to call, so the order of calls shapes the output. The
// buffer functions keep nothing between calls.
Noise::Noise(const std::string& name) : Noise(0) {
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : name)
        h = (h ^ c) * 1099511628211ull;
    // Xorshift can never leave a zero state, so the lowest bit is forced on.
    state_ = h | 1;
}

uint64_t Noise::next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
}

Svf::Out Svf::process(float in, double cutoff, double q) {
    cutoff = std::clamp(cutoff, 10.0, 0.45 * kRate);
    double g = std::tan(kTau / 2 * cutoff / kRate);
    double k = 1 / q;
    double a1 = 1 / (1 + g * (g + k));
    double a2 = g * a1;
    double a3 = g * a2;
    double v3 = in - ic2_;
    double v1 = a1 * ic1_ + a2 * v3;
    double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {float(v2), float(v1), float(in - k * v1 - v2)};
}

void normalize(Buffer& b, float peak) {
    float top = 0;
    for (float s : b)
        top = std::max(top, std::fabs(s));
    // A silent or empty buffer stops here, before the division by zero.
    if (top <= 0) return;
    for (float& s : b)
        s *= peak / top;
}

void fadeEdges(Buffer& b, double inSeconds, double outSeconds) {
    int in = std::min(int(b.size()), samplesFor(inSeconds));
    int out = std::min(int(b.size()), samplesFor(outSeconds));
    for (int i = 0; i < in; ++i)
        b[size_t(i)] *= float(i) / float(in);
    for (int i = 0; i < out; ++i)
        b[b.size() - 1 - size_t(i)] *= float(i) / float(out);
}

void foldLoop(Buffer& b, int loopSamples, int fade) {
    // The overhang carries straight on from the last kept sample, so it starts at nearly full
    // weight and the jump back to index 0 is smooth.
    for (int i = 0; i < fade && size_t(loopSamples + i) < b.size(); ++i) {
        double x = (i + 0.5) / fade;
        b[size_t(i)] = float(b[size_t(i)] * std::sin(x * kTau / 4) +
                             b[size_t(loopSamples + i)] * std::cos(x * kTau / 4));
    }
    b.resize(size_t(loopSamples));
}

void highpass(Buffer& b, double hz) {
    Svf svf;
    for (float& s : b)
        s = svf.process(s, hz, 0.707).high;
}

void softClip(Buffer& b, float drive) {
    for (float& s : b)
        s = std::tanh(s * drive) / drive;
}

} // namespace sound
