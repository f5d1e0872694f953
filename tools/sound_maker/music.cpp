// Music synthesis: every note is a few sine partials under an envelope, written into a ring the
// length of the loop so the end flows into the beginning.
#include "music.h"

#include <algorithm>
#include <array>

namespace sound {

namespace {

// Four layers (pads, bass, arpeggio, drums) add their samples into one shared ring of 16 * 4
// beats, 42.67 s at 2/3 s a beat, and the sum is then clipped and normalised. Times are counted in
// beats from the loop's start and turned into sample positions on writing. The arpeggio and the
// drums draw from the same noise source, so their order, and the number of draws each makes,
// decides how the drums come out.
constexpr double kBeat = 60.0 / 90.0;
constexpr int kBars = 16;
constexpr int kBeatsPerBar = 4;

// Equal temperament around note 69 at 440 Hz: twelve notes down halves the pitch, so 57 gives 220
// Hz.
double midiHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

struct Chord {
    int bass;                 ///< root, MIDI note
    std::array<int, 3> tones; ///< the pad's voicing, MIDI notes
};

// Two bars each: Am F C G | Am F Dm E, in A minor.
const std::array<Chord, 8> kChords = {{{45, {57, 60, 64}},
                                       {41, {57, 60, 65}},
                                       {48, {55, 60, 64}},
                                       {43, {55, 59, 62}},
                                       {45, {57, 60, 64}},
                                       {41, {57, 60, 65}},
                                       {38, {57, 62, 65}},
                                       {40, {56, 59, 64}}}};

// Positions past the end wrap by modulo, so callers need no bounds check, but the ring must not
// have zero length. take() moves the samples out and so has to be the last call.
class Ring {
  public:
    explicit Ring(double seconds) : b_(size_t(samplesFor(seconds))) {}
    void add(size_t i, float v) { b_[i % b_.size()] += v; }
    Buffer take() { return std::move(b_); }

  private:
    Buffer b_;
};

// attack and release are divisors in addTone, so both must be above zero.
struct Tone {
    double hz;
    double seconds;                ///< how long the note is held
    double attack, release;        ///< seconds
    double ring = 0;               ///< > 0: plucked, decaying with this time constant instead of held
    std::array<float, 3> partials; ///< levels of the 1st, 2nd and 3rd harmonic
    float gain;
};

// Writes the held time plus the release. Phase comes straight from t, which works because the
// pitch stays constant within a note.
void addTone(Ring& ring, double start, const Tone& n, double detune = 0) {
    size_t first = size_t(samplesFor(start));
    size_t count = size_t(samplesFor(n.seconds + n.release));
    double hz = n.hz * (1 + detune);
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / kRate;
        double env = std::min(1.0, t / n.attack);
        if (n.ring > 0) env *= std::exp(-t / n.ring);
        // The release scales whatever level is left: a pad with 0.8 s release is at half level 0.4
        // s after its hold ends.
        if (t > n.seconds) env *= std::max(0.0, 1 - (t - n.seconds) / n.release);
        double s = 0;
        for (int h = 0; h < 3; ++h)
            s += n.partials[size_t(h)] * std::sin(kTau * hz * (h + 1) * t);
        ring.add(first + i, float(s * env) * n.gain);
    }
}

// Eight chords of 5.33 s fill the loop exactly. Each one's 0.8 s release overlaps the next chord,
// and the last one's wraps into the first. Detuning 220 Hz by 0.3% either way gives 219.34 and
// 220.66 Hz, which beat about 1.3 times a second.
void addPads(Ring& ring) {
    const double hold = 2 * kBeatsPerBar * kBeat;
    for (size_t c = 0; c < kChords.size(); ++c)
        for (int note : kChords[c].tones)
            for (double detune : {-0.003, 0.003}) // two voices a little apart shimmer like strings
                addTone(ring, double(c) * hold,
                        {midiHz(note), hold, 0.5, 0.8, 0, {1.0f, 0.25f, 0.08f}, 0.05f}, detune);
}

void addBass(Ring& ring) {
    for (int bar = 0; bar < kBars; ++bar) {
        // Each chord covers two bars, so bars 14 and 15 use entry 7; raising kBars needs more
        // chords.
        const Chord& chord = kChords[size_t(bar / 2)];
        double t = bar * kBeatsPerBar * kBeat;
        Tone root{midiHz(chord.bass), 1.4 * kBeat, 0.01, 0.12, 0, {1.0f, 0.35f, 0.1f}, 0.28f};
        addTone(ring, t, root);
        addTone(ring, t + 2 * kBeat, root);
        Tone fifth = root;
        fifth.hz = midiHz(chord.bass + 7);
        fifth.seconds = 0.4 * kBeat;
        // Starts half a beat before the next bar and leads into it: 0.27 s held plus 0.12 s
        // release runs about 0.05 s past the bar line.
        addTone(ring, t + 3.5 * kBeat, fifth);
    }
}

void addArpeggio(Ring& ring, Noise& noise) {
    static constexpr int kPattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int bar = 4; bar < kBars; ++bar) { // the first bars breathe with pads and bass only
        const Chord& chord = kChords[size_t(bar / 2)];
        for (int step = 0; step < 8; ++step) {
            // One octave above the pad: over the first chord's tones the pattern plays 69, 72, 76,
            // 72, 69, 76, 72, 76.
            int note = chord.tones[size_t(kPattern[step])] + 12;
            float velocity = float(noise.range(0.7, 1.0));
            Tone pluck{midiHz(note), 0.45 * kBeat, 0.004, 0.1, 0.3, {1.0f, 0.2f, 0.05f}, 0.07f * velocity};
            addTone(ring, (bar * kBeatsPerBar + step * 0.5) * kBeat, pluck);
        }
    }
}

// Calls voice once per sample in time order, which the drum voices rely on because they carry a
// phase or filter state from one sample to the next.
void addDrum(Ring& ring, double start, double seconds, Noise& noise, const auto& voice) {
    size_t first = size_t(samplesFor(start));
    for (size_t i = 0; i < size_t(samplesFor(seconds)); ++i)
        ring.add(first + i, voice(double(i) / kRate, noise));
}

void addDrums(Ring& ring, Noise& noise) {
    for (int bar = 2; bar < kBars; ++bar) {
        for (int beat = 0; beat < kBeatsPerBar; ++beat) {
            double t = (bar * kBeatsPerBar + beat) * kBeat;
            if (beat % 2 == 0) {
                // Starting each hit at phase zero makes all kicks alike. The phase is accumulated
                // because the pitch slides, from 120 Hz towards 45 Hz.
                double phase = 0;
                addDrum(ring, t, 0.4, noise, [&](double s, Noise&) {
                    phase += kTau * (45 + 75 * std::exp(-s / 0.03)) / kRate;
                    return 0.35f * float(std::sin(phase)) * attackDecay(s, 0.002, 0.12);
                });
            } else {
                Svf brush;
                addDrum(ring, t, 0.3, noise, [&](double s, Noise& n) {
                    return 0.12f * brush.process(n.white(), 1800, 0.8).band * attackDecay(s, 0.003, 0.07);
                });
            }
            for (double half : {0.0, 0.5}) {
                Svf hat;
                // The hat between beats is louder than the one on the beat.
                float level = half > 0 ? 0.05f : 0.03f;
                addDrum(ring, t + half * kBeat, 0.1, noise, [&](double s, Noise& n) {
                    return level * hat.process(n.white(), 7000, 0.7).high * decay(s, 0.018);
                });
            }
        }
    }
}

} // namespace

Buffer makeMusicLoop(const std::string& seedName) {
    Noise noise(seedName);
    Ring ring(kBars * kBeatsPerBar * kBeat);
    addPads(ring);
    addBass(ring);
    addArpeggio(ring, noise);
    addDrums(ring, noise);
    Buffer b = ring.take();
    // No edge fade here, unlike the blasts: it would leave a dip where the loop's end meets its
    // start.
    softClip(b, 1.2f);
    normalize(b, 0.7f);
    return b;
}

} // namespace sound
