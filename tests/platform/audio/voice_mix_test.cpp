// Mixing one voice into the output buffer: gains, pitch, rate conversion, looping and the end.
#include "platform/audio/voice_mix.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

// Mixes single voices into small stereo buffers and compares the samples with values worked out by
// hand. voiceOf builds a voice around a clip held in memory; a test sets gain, pitch or loop on it
// and calls mixVoice, which adds to the buffer, moves the position on and returns whether the
// voice goes on.
MixVoice voiceOf(std::vector<int16_t> samples, int rate, int channels = 1) {
    MixVoice v;
    v.id = 1;
    v.clip = std::make_shared<AudioClip>("v", rate, channels, std::move(samples));
    return v;
}

TEST(VoiceMix, AddsTheClipWithEachSidesGainAndStopsAtItsEnd) {
    // 16384 / 32768 is 0.5; gain 0.5 on the left adds 0.25 to the 0.125, and the right, at full
    // gain, adds 0.5.
    MixVoice v = voiceOf(std::vector<int16_t>(50, 16384), 100);
    v.gainLeft = 0.5f;
    std::vector<float> out(200, 0.125f); // mixing adds to what is there
    double position = 0;
    EXPECT_FALSE(mixVoice(v, position, out.data(), 100, 100));
    EXPECT_FLOAT_EQ(out[0], 0.375f);
    EXPECT_FLOAT_EQ(out[1], 0.625f);
    EXPECT_FLOAT_EQ(out[2 * 49], 0.375f);
    EXPECT_FLOAT_EQ(out[2 * 50], 0.125f) << "nothing past the end of the clip";
}

TEST(VoiceMix, PitchAndRateSetTheSpeedAndFramesBlendBetweenSamples) {
    struct Case {
        float pitch;
        int clipRate, outRate;
        double positionAfter10;
    } cases[] = {{1, 100, 100, 10}, {2, 100, 100, 20}, {1, 50, 100, 5}, {0.5f, 200, 100, 10}};
    // An output frame moves pitch * clipRate / outRate clip frames: 1 * 50 / 100 = 0.5, so 10
    // frames reach position 5.
    for (const Case& c : cases) {
        std::vector<int16_t> ramp;
        for (int i = 0; i < 100; ++i)
            ramp.push_back(int16_t(i * 100));
        MixVoice v = voiceOf(ramp, c.clipRate);
        v.pitch = c.pitch;
        std::vector<float> out(20, 0);
        double position = 0;
        EXPECT_TRUE(mixVoice(v, position, out.data(), 10, c.outRate));
        EXPECT_DOUBLE_EQ(position, c.positionAfter10) << c.pitch << " " << c.clipRate;
        double step = c.positionAfter10 / 10;
        // At step 0.5, output frame 3 lies at 1.5, halfway between samples 100 and 200, so 150 is
        // expected.
        EXPECT_NEAR(out[2 * 3], 3 * step * 100 / 32768.0, 1e-6) << "between clip frames the ramp goes on";
    }
}

TEST(VoiceMix, LoopsRoundAndKeepsStereoSides) {
    MixVoice v = voiceOf({1000, -1000, 2000, -2000}, 100, 2);
    v.loop = true;
    std::vector<float> out(50, 0);
    double position = 1;
    EXPECT_TRUE(mixVoice(v, position, out.data(), 25, 100));
    EXPECT_DOUBLE_EQ(position, 0) << "26 frames into a 2-frame loop";
    EXPECT_FLOAT_EQ(out[0], 2000 / 32768.0f);
    EXPECT_FLOAT_EQ(out[1], -2000 / 32768.0f);
    EXPECT_FLOAT_EQ(out[2], 1000 / 32768.0f);
    // Output frame 24 reads clip frame (1 + 24) % 2 = 1, as frame 0 did.
    EXPECT_FLOAT_EQ(out[48], 2000 / 32768.0f);
}

} // namespace
} // namespace destruct::test
