// The SDL audio output: opens the device and mixes the handed-over voices in SDL's callback.
#include "platform/audio/internal/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace destruct {

namespace {
// Opens one stereo float output through SDL and fills its buffers from SDL's callback. submit()
// swaps in a whole voice list under the mutex; callback() silences the buffer, then mix() takes a
// reference to the current list and adds up its voices outside the lock. A voice is recognised
// from one callback to the next by its id, which is the key to its play position.
constexpr int kWantedRate = 48000;
// About 21 ms a callback at 48 kHz: short enough that a played sound starts without a felt delay.
constexpr int kBufferFrames = 1024;
} // namespace

std::unique_ptr<AudioDevice> AudioDevice::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<AudioDevice> device(new AudioDevice);
    SDL_AudioSpec want{};
    want.freq = kWantedRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &AudioDevice::callback;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    // Only the rate may differ from the request, so callback() can count on stereo floats, while
    // the rate has to be taken from have.
    device->id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device->id_ == 0) {
        error = std::string("no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    device->sampleRate_ = have.freq;
    // SDL opens a device paused. Starting it last means mix() already finds sampleRate_ set.
    SDL_PauseAudioDevice(device->id_, 0);
    return device;
}

AudioDevice::~AudioDevice() {
    // Closing waits for a running callback, so nothing touches this object afterwards.
    SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::submit(std::vector<MixVoice> voices) {
    auto list = std::make_shared<const std::vector<MixVoice>>(std::move(voices));
    std::lock_guard lock(mutex_);
    pending_ = std::move(list);
}

void AudioDevice::callback(void* self, uint8_t* stream, int bytes) {
    std::memset(stream, 0, size_t(bytes));
    auto* out = reinterpret_cast<float*>(stream);
    static_cast<AudioDevice*>(self)->mix(out, bytes / int(2 * sizeof(float)));
}

void AudioDevice::mix(float* out, int frames) {
    std::shared_ptr<const std::vector<MixVoice>> voices;
    {
        std::lock_guard lock(mutex_);
        voices = pending_;
    }
    // Built anew each time, so ids missing from the list are forgotten. A finished voice still
    // listed keeps its end position and stays silent instead of restarting.
    std::unordered_map<uint64_t, double> kept;
    if (voices) {
        kept.reserve(voices->size());
        for (const MixVoice& v : *voices) {
            auto it = positions_.find(v.id);
            // A new voice handed over at 0.5 s of a 44100 Hz clip starts at clip frame 22050.
            double position = it != positions_.end() ? it->second : v.time * v.clip->sampleRate();
            mixVoice(v, position, out, frames, sampleRate_);
            kept[v.id] = position;
        }
    }
    positions_.swap(kept);
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    framesMixed_ += frames;
}

} // namespace destruct
