// Effect synthesis: struck materials as a few damped resonances over a noise burst; moving air as
// swept, filtered noise.
#include "effects.h"

#include <algorithm>

namespace sound {

namespace {

// Each maker seeds one Noise from the given name, mixes its layers into a buffer and sets the
// level once the mix is complete. Impacts sum damped sines and filtered bursts, while launch, drop
// and wind are computed sample by sample with moving filters. All layers of a sound draw from the
// same generator, so adding or reordering a draw changes whatever is drawn after it. One-shot
// sounds end in finish; wind is folded into a loop instead.
struct Mode {
    double hz;  ///< resonance of the struck piece
    double tau; ///< seconds it rings
    double gain;
};

// Adds damped sines starting at `start` seconds, their pitch nudged at random so no two hits match.
void addModes(Buffer& b, const std::vector<Mode>& modes, double start, double detune, Noise& noise) {
    for (const Mode& m : modes) {
        double hz = m.hz * (1 + noise.range(-detune, detune));
        double phase = noise.range(0, kTau);
        // Rounding to a whole sample can make the first t slightly negative; attackDecay returns 0
        // there. A start past the end of the buffer adds nothing.
        for (size_t i = size_t(samplesFor(start)); i < b.size(); ++i) {
            double t = double(i) / kRate - start;
            b[i] += float(m.gain * std::sin(phase + kTau * hz * t)) * attackDecay(t, 0.0008, m.tau);
        }
    }
}

// Band-passed noise with a fast decay: the contact itself.
void addBurst(Buffer& b, Noise& noise, double hz, double q, double tau, float gain) {
    Svf svf;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        b[i] += gain * svf.process(noise.white(), hz, q).band * attackDecay(t, 0.0005, tau);
    }
}

Buffer finish(Buffer b, double fadeOut) {
    // Layers can sum well past 1, so the peak is set on the finished mix. The fades follow and
    // bring the first and last samples to exactly zero.
    normalize(b, 0.9f);
    fadeEdges(b, 0.0003, fadeOut);
    return b;
}

} // namespace

Buffer makeWoodImpact(const std::string& seedName) {
    Noise noise(seedName);
    Buffer b(size_t(samplesFor(0.35)));
    addModes(b, {{190, 0.07, 1.0}, {410, 0.05, 0.6}, {730, 0.035, 0.4}, {1150, 0.025, 0.25}}, 0, 0.03, noise);
    addBurst(b, noise, 900, 1.2, 0.008, 2.5f);
    return finish(std::move(b), 0.05);
}

Buffer makeStoneImpact(const std::string& seedName) {
    Noise noise(seedName);
    Buffer b(size_t(samplesFor(0.45)));
    addModes(b, {{95, 0.06, 1.0}, {240, 0.04, 0.5}, {520, 0.025, 0.3}}, 0, 0.04, noise);
    addBurst(b, noise, 500, 0.7, 0.03, 3.0f);
    // Grit: a few chips skittering off after the hit.
    Svf grit;
    // The chips overlap and add up. They share one filter, whose state carries over from each chip
    // to the next.
    for (int k = 0; k < 7; ++k) {
        double at = noise.range(0.01, 0.15);
        float level = float(noise.range(0.15, 0.5));
        for (size_t i = size_t(samplesFor(at)); i < b.size(); ++i)
            b[i] +=
                level * grit.process(noise.white(), 3000, 0.7).high * decay(double(i) / kRate - at, 0.004);
    }
    return finish(std::move(b), 0.08);
}

Buffer makeGlassImpact(const std::string& seedName) {
    Noise noise(seedName);
    Buffer b(size_t(samplesFor(0.9)));
    addModes(
        b, {{1850, 0.30, 0.6}, {2930, 0.22, 0.5}, {4170, 0.16, 0.45}, {5320, 0.11, 0.35}, {6650, 0.08, 0.3}},
        0, 0.02, noise);
    addBurst(b, noise, 6000, 0.8, 0.004, 2.0f);
    // Shards landing one after another, each a tiny bell of its own.
    for (int k = 0; k < 8; ++k) {
        double at = noise.range(0.03, 0.45);
        double hz = noise.range(3000, 7500);
        // The pitch is already random, so detune is 0; addModes still draws a number for it, which
        // keeps its place in the sequence.
        addModes(b, {{hz, noise.range(0.03, 0.1), noise.range(0.1, 0.3)}}, at, 0, noise);
    }
    return finish(std::move(b), 0.15);
}

Buffer makeLaunch(const std::string& seedName) {
    Noise noise(seedName);
    Buffer b(size_t(samplesFor(1.3)));
    Svf whoosh, thrust;
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        double sweep = 300 + 2300 * (1 - std::exp(-t / 0.18));
        float air = whoosh.process(noise.white(), sweep, 1.8).band * attackDecay(t, 0.02, 0.4);
        float burn = thrust.process(noise.white(), 220, 0.7).low * attackDecay(t, 0.01, 0.5);
        // The pitch drops from 150 Hz towards 60 Hz. Summing the phase step by step keeps the sine
        // continuous while its frequency changes.
        phase += kTau * (60 + 90 * std::exp(-t / 0.03)) / kRate;
        float pop = float(std::sin(phase)) * attackDecay(t, 0.001, 0.05);
        b[i] = 1.2f * air + 1.5f * burn + 0.8f * pop;
    }
    return finish(std::move(b), 0.3);
}

Buffer makeDrop(const std::string& seedName) {
    Noise noise(seedName);
    const double seconds = 1.8;
    Buffer b(size_t(samplesFor(seconds)));
    Svf breath, rush;
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        // Falls from 1600 Hz to 0.4 * 1600 = 640 Hz at the end, wavering by 0.8% six times a
        // second. The same hz steers the breath filter, so the noise follows the whistle.
        double hz = 1600 * std::pow(0.4, t / seconds) * (1 + 0.008 * std::sin(kTau * 6 * t));
        phase += kTau * hz / kRate;
        float whistle = 0.5f * float(std::sin(phase)) + 0.6f * breath.process(noise.white(), hz, 8).band;
        float air = rush.process(noise.white(), 900, 0.6).band * 0.3f;
        float swell = float(std::min(1.0, t / 0.3));
        b[i] = (whistle + air) * swell;
    }
    return finish(std::move(b), 0.25);
}

Buffer makeWind(const std::string& seedName) {
    Noise noise(seedName);
    const double loop = 8.0;
    const int loopSamples = samplesFor(loop);
    const int fade = samplesFor(1.0);
    // One second more than the loop is rendered, 176400 + 22050 samples, as overhang for foldLoop
    // to blend into the start.
    Buffer b(size_t(loopSamples + fade));
    Svf body, howl;
    // Every slow change runs a whole number of cycles over the loop, so the fold finds them in step.
    auto cycle = [&](double t, double cycles, double phase) {
        return std::sin(kTau * cycles * t / loop + phase);
    };
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / kRate;
        double bodyHz = 380 + 220 * cycle(t, 1, 0.3) + 110 * cycle(t, 3, 1.7);
        double howlHz = 650 + 260 * cycle(t, 2, 0.9) + 90 * cycle(t, 5, 2.4);
        float gust = float(0.65 + 0.25 * cycle(t, 2, 4.0) + 0.1 * cycle(t, 7, 0.5));
        float n = noise.white();
        b[i] =
            gust * (body.process(n, bodyHz, 0.7).band + 0.6f * howl.process(noise.white(), howlHz, 5).band);
    }
    foldLoop(b, loopSamples, fade);
    // Levelled after the fold because the cross-fade changes the samples at the start. Edge fades
    // are left out, since they would dip the sound to silence at every repeat.
    normalize(b, 0.8f);
    return b;
}

} // namespace sound
