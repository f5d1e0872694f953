// AudioClip: a decoded sound, and the library of clips loaded from assets/sounds by name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace destruct {

/// 16-bit PCM, mono or stereo, immutable once made; shared by sources and the audio thread.
class AudioClip {
  public:
    /// `samples` interleaved by channel; `sampleRate` in frames per second (> 0), channels 1 or 2.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    /// Loads a WAV file; null with `error` naming the file when it cannot be read or decoded.
    static std::shared_ptr<AudioClip> loadWav(const std::string& path, const std::string& name,
                                              std::string& error);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    int64_t frames() const { return int64_t(samples_.size()) / channels_; }
    /// Seconds of sound at pitch 1.
    float length() const { return float(double(frames()) / sampleRate_); }
    /// Sample of `frame` (0 .. frames()-1) on `channel` in [-1, 1]; a mono clip gives its one channel.
    float sample(int64_t frame, int channel) const {
        return samples_[size_t(frame * channels_ + (channel < channels_ ? channel : 0))] * (1.0f / 32768.0f);
    }

  private:
    std::string name_;
    int sampleRate_;
    int channels_;
    std::vector<int16_t> samples_;
};

/// Every clip by name: WAV files under a sounds directory, named by their path without ".wav"
/// ("explosions/small"). Clips are shared: valid for as long as a holder keeps its pointer.
class AudioClipLibrary {
  public:
    /// The game's library, filled by content loading.
    static AudioClipLibrary& global();

    /// The clip, or null when the name is unknown.
    std::shared_ptr<const AudioClip> find(const std::string& name) const;
    /// Adds or replaces a clip under its own name.
    void add(std::shared_ptr<const AudioClip> clip);
    /// Loads every .wav under dir (a missing dir is no error); returns one message per bad file.
    std::vector<std::string> loadDirectory(const std::string& dir);
    std::vector<std::string> names() const;

  private:
    std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

} // namespace destruct
