// The scene's audio system: source time, listener gains and the hand-over to the device.
#include "platform/audio/audio_mixer.h"

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/internal/audio_device.h"
#include "platform/core/log.h"
#include "platform/scene/entity.h"

#include <algorithm>

namespace destruct {

namespace {

// Keeps the enabled sources and listeners, moves play time forward at the start of a frame and
// turns the playing sources into voices for the device. beginFrame() works without a device, so
// play state does not depend on sound hardware; render() computes the gains and submits a complete
// list. The constructor decides once whether to open a device, so setOutputEnabled() has to come
// before the mixer is made.
bool gOutputEnabled = false;
// A sound hard to one side still reaches the other ear a little, as it does in a room.
constexpr float kPanWidth = 0.8f;

template <class T> void removeFrom(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

AudioMixer::AudioMixer(Scene&) {
    if (!gOutputEnabled) return;
    std::string error;
    device_ = AudioDevice::open(error);
    if (!device_) log::warn("sound is off: " + error);
}

// Defined here because unique_ptr needs the complete AudioDevice to delete it, and the header only
// declares that type.
AudioMixer::~AudioMixer() = default;

void AudioMixer::setOutputEnabled(bool on) {
    gOutputEnabled = on;
}
bool AudioMixer::outputEnabled() {
    return gOutputEnabled;
}

int64_t AudioMixer::framesMixed() const {
    return device_ ? device_->framesMixed() : 0;
}

void AudioMixer::addSource(AudioSource& s) {
    // A source listed twice would advance twice a frame and play at double speed.
    if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
}
void AudioMixer::removeSource(AudioSource& s) {
    removeFrom(sources_, &s);
}

void AudioMixer::addListener(AudioListener& l) {
    if (std::find(listeners_.begin(), listeners_.end(), &l) == listeners_.end()) listeners_.push_back(&l);
}
void AudioMixer::removeListener(AudioListener& l) {
    removeFrom(listeners_, &l);
}

int AudioMixer::playingCount() const {
    return int(
        std::count_if(sources_.begin(), sources_.end(), [](AudioSource* s) { return s->isPlaying(); }));
}

void AudioMixer::setGroupVolume(const std::string& group, std::function<float()> volume) {
    if (volume)
        groupVolumes_[group] = std::move(volume);
    else
        groupVolumes_.erase(group);
}

float AudioMixer::groupVolume(const std::string& group) const {
    auto it = groupVolumes_.find(group);
    return it == groupVolumes_.end() ? 1.0f : clamp01(it->second());
}

StereoGains AudioMixer::gainsFor(const AudioSource& source) const {
    float gain = clamp01(source.volume) * groupVolume(source.group) * clamp01(AudioListener::volume);
    float blend = clamp01(source.spatialBlend);
    Vec3 ear;
    Quat facing;
    if (AudioListener* l = listener()) {
        ear = l->transform().position();
        facing = l->transform().rotation();
    }
    Vec3 offset = source.transform().position() - ear;
    float dist = offset.length();
    // The floor keeps the division below from being 0 / 0, and maxD is never under minD, so the
    // clamp range stays valid.
    float minD = std::max(source.minDistance, 0.01f);
    float maxD = std::max(source.maxDistance, minD);
    // With minDistance 1 and maxDistance 500, a source 4 m away gets 1 / 4 = 0.25, and from 500 m
    // on it stays at 0.002.
    float attenuation = minD / clamp(dist, minD, maxD);
    float pan =
        dist > 1e-4f ? clamp(dot(facing.inverse() * (offset / dist), Vec3::right()), -1, 1) * kPanWidth : 0;
    // Pan only lowers the ear facing away. Fully to the right, pan is 0.8, so the left side keeps
    // 0.2 of the attenuated level and the right side all of it.
    float left3d = attenuation * (1 - std::max(pan, 0.0f));
    float right3d = attenuation * (1 + std::min(pan, 0.0f));
    return {gain * lerp(1, left3d, blend), gain * lerp(1, right3d, blend)};
}

void AudioMixer::beginFrame(Scene& scene) {
    double dt = scene.clock().unscaledDeltaTime;
    for (AudioSource* s : sources_)
        s->advance(dt);
}

void AudioMixer::render(Scene&) {
    if (!device_) return;
    std::vector<MixVoice> voices;
    for (AudioSource* s : sources_) {
        if (!s->isPlaying()) continue;
        StereoGains g = gainsFor(*s);
        // Negative pitch is held at 0 here as in AudioSource::advance(), so the device and the
        // source's own time agree.
        voices.push_back(
            {s->voiceId(), s->playing_, s->time(), std::max(s->pitch, 0.0f), s->loop, g.left, g.right});
    }
    // An empty list is submitted too, since a voice falls silent by being absent from the newest
    // list.
    device_->submit(std::move(voices));
}

void AudioMixer::addStats(std::map<std::string, double>& stats) const {
    stats["audioSources"] = double(sources_.size());
    stats["audioPlaying"] = double(playingCount());
}

} // namespace destruct
