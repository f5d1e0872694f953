// Building blocks of the synthesised sounds: seeded noise, filters, envelopes and buffer helpers.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sound {

/// Every sound is made at this rate, mono: small files, and plenty for effects heard under physics.
constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

using Buffer = std::vector<float>;

inline int samplesFor(double seconds) {
    return int(std::lround(seconds * kRate));
}

/// xorshift64*: the same numbers on every machine and compiler, so regenerated files are identical.
class Noise {
  public:
    explicit Noise(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    /// Seeded from a name, so each sound keeps its numbers when others are added.
    explicit Noise(const std::string& name);
    uint64_t next();
    /// Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    /// Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    /// White noise sample in [-1, 1).
    float white() { return float(range(-1.0, 1.0)); }

  private:
    uint64_t state_;
};

/// State-variable filter (trapezoidal, so its cutoff can sweep every sample without blowing up).
class Svf {
  public:
    struct Out {
        float low, band, high;
    };
    /// Cutoff in Hz (kept below Nyquist), resonance q > 0 (0.707 flat).
    Out process(float in, double cutoff, double q);

  private:
    double ic1_ = 0, ic2_ = 0;
};

/// One-pole smoother: follows its input with the given time constant in seconds.
class Smoother {
  public:
    explicit Smoother(double seconds) : a_(std::exp(-1.0 / (seconds * kRate))) {}
    float process(float in) { return y_ = float(in + a_ * (y_ - in)); }

  private:
    double a_;
    float y_ = 0;
};

/// Exponential decay with time constant tau seconds at time t (1 at t = 0).
inline float decay(double t, double tau) {
    return t < 0 ? 0.0f : float(std::exp(-t / tau));
}
/// Rises over `attack` seconds, then decays with tau: the shape of a struck or exploding thing.
inline float attackDecay(double t, double attack, double tau) {
    if (t < 0) return 0;
    return float((1 - std::exp(-t / attack)) * std::exp(-t / tau));
}

/// Scales so the loudest sample is `peak`.
void normalize(Buffer& b, float peak);
/// Linear fades over the first and last seconds, so no sound starts or ends with a click.
void fadeEdges(Buffer& b, double inSeconds, double outSeconds);
/// Renders of `loopSamples + fade` samples become a seamless loop of `loopSamples`: the overhang is
/// cross-faded (equal power) into the beginning.
void foldLoop(Buffer& b, int loopSamples, int fade);
/// Removes everything below `hz` (rumbles drift; speakers only waste power on it).
void highpass(Buffer& b, double hz);
/// Gentle saturation that keeps quiet parts linear and rounds off peaks.
void softClip(Buffer& b, float drive);

} // namespace sound
