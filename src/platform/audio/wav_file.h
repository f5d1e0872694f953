// WAV files: reading and writing RIFF/WAVE 16-bit PCM, mono or stereo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace destruct {

/// Decoded 16-bit PCM: `samples` interleaved by channel, frames = samples.size() / channels.
struct WavData {
    int sampleRate = 22050; ///< frames per second
    int channels = 1;       ///< 1 mono or 2 stereo
    std::vector<int16_t> samples;
};

/// Parses a whole file image; false with the reason in `error` (without the file name).
bool parseWav(const std::vector<uint8_t>& bytes, WavData& out, std::string& error);
/// Reads and parses `path`; on failure `error` names the file and the reason.
bool readWavFile(const std::string& path, WavData& out, std::string& error);
/// Writes `data` as a canonical 44-byte-header WAV; on failure `error` names the file.
bool writeWavFile(const std::string& path, const WavData& data, std::string& error);

} // namespace destruct
