// AudioDevice: the sound card, fed from SDL's audio thread with the voices the mixer last handed over.
#pragma once

#include "platform/audio/voice_mix.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace destruct {

/// One open output stream (stereo float). The main thread hands over whole voice lists; the audio
/// thread mixes them from its own play positions, so the two share only the guarded list.
class AudioDevice {
  public:
    /// Opens the default output; null with `error` set when SDL has no audio or no device.
    static std::unique_ptr<AudioDevice> open(std::string& error);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Output frames per second the device runs at.
    int sampleRate() const { return sampleRate_; }
    /// Replaces what is playing. A voice whose id the device has not seen starts at its `time`; a known
    /// id keeps its own play position; an id that is missing stops.
    void submit(std::vector<MixVoice> voices);
    /// Output frames mixed since opening (read from any thread).
    int64_t framesMixed() const { return framesMixed_.load(); }

  private:
    AudioDevice() = default;
    static void callback(void* self, uint8_t* stream, int bytes);
    void mix(float* out, int frames);

    uint32_t id_ = 0;
    int sampleRate_ = 0;
    std::mutex mutex_;
    std::shared_ptr<const std::vector<MixVoice>> pending_; // guarded by mutex_
    // Owned by the audio thread once the device runs.
    std::unordered_map<uint64_t, double> positions_;
    std::atomic<int64_t> framesMixed_{0};
};

} // namespace destruct
