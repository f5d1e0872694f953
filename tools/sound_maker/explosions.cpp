// Explosion synthesis: every part is noise or a swept sine shaped by an envelope.
#include "explosions.h"

namespace sound {

namespace {

// A sine whose pitch falls from `from` to `to` Hz with time constant `drop`: the air pushed at once.
class Thump {
  public:
    Thump(double from, double to, double drop) : from_(from), to_(to), drop_(drop) {}
    float next(double t) {
        phase_ += kTau * (to_ + (from_ - to_) * std::exp(-t / drop_)) / kRate;
        return float(std::sin(phase_));
    }

  private:
    double from_, to_, drop_, phase_ = 0;
};

// Brown noise low-passed to the bottom octaves, wavering slowly: the rolling tail of a blast.
class Rumble {
  public:
    explicit Rumble(Noise& noise, double cutoff) : noise_(noise), cutoff_(cutoff) {}
    float next() {
        brown_ = 0.995f * brown_ + 0.05f * noise_.white();
        float waver = 0.6f + 0.4f * slow_.process(noise_.white() * 6.0f);
        return svf_.process(brown_, cutoff_, 0.8).low * waver;
    }

  private:
    Noise& noise_;
    double cutoff_;
    float brown_ = 0;
    Smoother slow_{0.15};
    Svf svf_;
};

} // namespace

Buffer makeBlast(const BlastSize& size, const std::string& seedName) {
    Noise noise(seedName);
    const double w = size.weight;
    Buffer out(size_t(samplesFor(size.seconds)));
    Thump thump(120 - 40 * w, 32 - 6 * w, 0.07 + 0.05 * w);
    Rumble rumble(noise, 150 - 30 * w);
    Svf body, crack;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        float thud = thump.next(t) * attackDecay(t, 0.002, 0.12 + 0.25 * w);
        float snap = crack.process(noise.white(), 2500, 0.7).high * decay(t, 0.012);
        double bright = 180 + 3800 * std::exp(-t / (0.12 + 0.3 * w));
        float roar = body.process(noise.white(), bright, 0.9).low * attackDecay(t, 0.004, 0.22 + 0.55 * w);
        float tail = rumble.next() * attackDecay(t, 0.05, 0.45 + 0.9 * w);
        out[i] = 0.9f * thud + 0.25f * snap + 0.75f * roar + 3.0f * tail;
    }
    highpass(out, 30);
    softClip(out, 1.5f);
    normalize(out, 0.9f);
    fadeEdges(out, 0.0005, 0.3);
    return out;
}

Buffer makeCrackleBlast(const BlastSize& size, const std::string& seedName) {
    Noise noise(seedName);
    const double w = size.weight;
    Buffer out(size_t(samplesFor(size.seconds)));
    Thump thump(150 - 40 * w, 45 - 8 * w, 0.05 + 0.03 * w);
    Rumble rumble(noise, 170 - 30 * w);
    Svf hiss, clicks;
    const double echoDelay = 0.09 + 0.08 * w;
    const double crackleTau = 0.3 + 0.6 * w;
    float pop = 0; // current crackle's level, decaying sample by sample
    float popDecay = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        // Crackles arrive at random with a rate that thins out as the fire dies.
        double rate = 500 * std::exp(-t / crackleTau) + 6 * std::exp(-t / (2 * crackleTau));
        if (noise.uniform() < rate / kRate) {
            pop = float(noise.range(0.3, 1.0));
            popDecay = float(std::exp(-1.0 / (noise.range(0.001, 0.004) * kRate)));
        }
        float crackle = clicks.process(noise.white() * pop, 1800, 0.6).high;
        pop *= popDecay;
        float thud = thump.next(t) * attackDecay(t, 0.002, 0.09 + 0.12 * w);
        float echo =
            0.35f * std::sin(float(kTau * 55 * (t - echoDelay))) * attackDecay(t - echoDelay, 0.004, 0.12);
        float air =
            hiss.process(noise.white(), 2600 - 1200 * w, 0.8).band * attackDecay(t, 0.003, 0.2 + 0.4 * w);
        float tail = rumble.next() * attackDecay(t, 0.04, 0.35 + 0.7 * w);
        out[i] = 0.7f * thud + echo + 0.9f * crackle + 0.5f * air + 2.2f * tail;
    }
    highpass(out, 35);
    softClip(out, 1.8f);
    normalize(out, 0.9f);
    fadeEdges(out, 0.0005, 0.3);
    return out;
}

} // namespace sound
