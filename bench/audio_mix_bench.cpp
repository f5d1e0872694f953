// Audio mixing cost: one device callback's worth of frames for many voices, against its time budget.
#include "platform/audio/voice_mix.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace destruct::bench {
namespace {

constexpr int kOutputRate = 48000;
constexpr int kCallbackFrames = 1024;

// A burst of explosions: voices of a 22 kHz mono clip, each at its own pitch, so all resample.
void BM_MixCallback(benchmark::State& state) {
    auto clip = std::make_shared<AudioClip>("bench", 22050, 1, std::vector<int16_t>(22050 * 4, 1200));
    std::vector<MixVoice> voices;
    std::vector<double> positions;
    for (int i = 0; i < state.range(0); ++i) {
        voices.push_back({uint64_t(i + 1), clip, 0, 0.9f + 0.01f * float(i), true, 0.5f, 0.4f});
        positions.push_back(0);
    }
    std::vector<float> out(2 * kCallbackFrames);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (size_t i = 0; i < voices.size(); ++i)
            mixVoice(voices[i], positions[i], out.data(), kCallbackFrames, kOutputRate);
        benchmark::DoNotOptimize(out.data());
    }
    // How many times faster than real time one callback mixes (below 1 the audio thread falls behind).
    state.counters["x_realtime"] = benchmark::Counter(
        double(state.iterations()) * kCallbackFrames / kOutputRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixCallback)->Arg(8)->Arg(32)->Arg(64);

} // namespace
} // namespace destruct::bench
