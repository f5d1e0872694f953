// Clip decoding and the clip library.
#include "platform/audio/audio_clip.h"

#include "platform/audio/wav_file.h"
#include "platform/core/file_walk.h"

#include <filesystem>

namespace destruct {

// Turns WAV files into clips and keeps them in a map by name. loadDirectory walks a folder,
// decodes each file through loadWav and hands the result to add, while failures are collected as
// messages so that one bad file does not stop the rest. Lookups return shared pointers, so
// replacing a clip leaves the old one alive for its holders.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate > 0 ? sampleRate : 1), channels_(channels == 2 ? 2 : 1),
      samples_(std::move(samples)) {
    // Drops a trailing partial frame so that frames() times channels_ matches the sample count: 7
    // stereo samples become 6, or 3 frames.
    samples_.resize(samples_.size() - samples_.size() % size_t(channels_));
}

std::shared_ptr<AudioClip> AudioClip::loadWav(const std::string& path, const std::string& name,
                                              std::string& error) {
    WavData wav;
    if (!readWavFile(path, wav, error)) return nullptr;
    return std::make_shared<AudioClip>(name, wav.sampleRate, wav.channels, std::move(wav.samples));
}

AudioClipLibrary& AudioClipLibrary::global() {
    static AudioClipLibrary library;
    return library;
}

std::shared_ptr<const AudioClip> AudioClipLibrary::find(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

void AudioClipLibrary::add(std::shared_ptr<const AudioClip> clip) {
    if (clip) clips_[clip->name()] = std::move(clip);
}

std::vector<std::string> AudioClipLibrary::loadDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> errors;
    std::error_code ec;
    // The error_code overload reports a failed check as false instead of throwing, so a missing
    // folder returns an empty list.
    if (!fs::is_directory(dir, ec)) return errors;
    for (auto& f : listFiles(dir, ".wav", errors)) {
        // The path relative to dir keeps subfolders in the name, so files with the same name in
        // different folders stay separate clips.
        std::string name = f.lexically_relative(dir).replace_extension("").generic_string();
        std::string error;
        if (auto clip = AudioClip::loadWav(f.generic_string(), name, error))
            add(std::move(clip));
        else
            errors.push_back(error);
    }
    return errors;
}

std::vector<std::string> AudioClipLibrary::names() const {
    std::vector<std::string> out;
    for (auto& [name, clip] : clips_)
        out.push_back(name);
    return out;
}

} // namespace destruct
