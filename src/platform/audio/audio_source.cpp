// AudioSource: play state and time, kept the same whether or not a device listens.
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_mixer.h"
#include "platform/core/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/reflection.h"

#include <cmath>

namespace destruct {

namespace {
// Holds the play state of a sound: the clip in use, the time within it and a voice id. onEnable()
// registers the source with the scene's mixer, which then calls advance() each frame. A set
// playing_ pointer is what counts as playing, so play() fills it and stop() clears it, also when
// advance() reaches the end of a clip that does not loop.
uint64_t gNextVoice = 1;
// Frame deltas are floats: a sound due to end on a frame boundary must not ring one frame longer.
constexpr double kEndTolerance = 1e-6;
} // namespace

void AudioSource::visitFields(FieldVisitor& v) {
    v.field("clip", clip);
    v.field("group", group);
    v.field("volume", volume);
    v.field("pitch", pitch);
    v.field("loop", loop);
    v.field("playOnAwake", playOnAwake);
    v.field("spatialBlend", spatialBlend);
    v.field("minDistance", minDistance);
    v.field("maxDistance", maxDistance);
}

void AudioSource::onEnable() {
    if (!scene()) return;
    scene()->system<AudioMixer>().addSource(*this);
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
    if (AudioMixer* m = scene() ? scene()->findSystem<AudioMixer>() : nullptr) m->removeSource(*this);
}

void AudioSource::onDestroy() {
    if (AudioMixer* m = scene() ? scene()->findSystem<AudioMixer>() : nullptr) m->removeSource(*this);
}

std::shared_ptr<const AudioClip> AudioSource::audioClip() const {
    return AudioClipLibrary::global().find(clip);
}

float AudioSource::clipLength() const {
    auto c = audioClip();
    return c ? c->length() : 0.0f;
}

// The checks come before any change of state, so a refused call leaves a sound that is already
// playing as it was.
void AudioSource::play() {
    if (!scene() || !isActiveAndEnabled()) {
        log::warn("AudioSource on " + entity().name() + " cannot play while disabled");
        return;
    }
    auto c = audioClip();
    if (!c || c->frames() == 0) {
        log::warn("AudioSource on " + entity().name() + ": no clip \"" + clip + "\"");
        return;
    }
    // Holding the clip itself keeps the current sound going unchanged if the name in clip is set
    // to something else meanwhile.
    playing_ = std::move(c);
    time_ = 0;
    // A replay needs a new id as well: under the old one the device would carry on from its own
    // position instead of the beginning.
    voiceId_ = gNextVoice++;
}

void AudioSource::stop() {
    playing_.reset();
    time_ = 0;
}

void AudioSource::advance(double realSeconds) {
    if (!playing_) return;
    time_ += realSeconds * std::max(pitch, 0.0f);
    // play() refuses clips without frames, so the length is above zero and can serve as the
    // divisor in fmod.
    double length = double(playing_->frames()) / playing_->sampleRate();
    // For a 1 s clip, a time of 0.9999995 s already counts as the end, being within the tolerance.
    if (time_ + kEndTolerance < length) return;
    // A 1 s loop that has reached 1.25 s goes on at 0.25 s, so the overshoot is kept.
    if (loop)
        time_ = std::fmod(time_, length);
    else
        stop();
}

DESTRUCT_REGISTER_COMPONENT(AudioSource);

namespace {
// `get @N:AudioSource.heard`: the gains the listener hears the source at now, [left, right].
const bool kConsole = [] {
    Reflection::type(AudioSource::kTypeName).properties["heard"] = [](Component* c) {
        auto* source = static_cast<AudioSource*>(c);
        AudioMixer* m = source->scene() ? source->scene()->findSystem<AudioMixer>() : nullptr;
        // Without a mixer both gains are 0. With one, they are computed whether or not the source
        // is playing.
        StereoGains g = m ? m->gainsFor(*source) : StereoGains{};
        return nlohmann::json::array({g.left, g.right});
    };
    return true;
}();
} // namespace

} // namespace destruct
