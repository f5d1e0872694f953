// AudioSource: a component that plays a clip, flat (2D) or placed in the world (3D).
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

#include <cstdint>
#include <memory>
#include <string>

namespace destruct {

/// Plays `clip` at real-time speed times `pitch` (slow motion does not slow sounds). Heard through the
/// scene's AudioListener; disabling the source or its entity stops it.
class AudioSource : public Component {
    DESTRUCT_COMPONENT(AudioSource)
  public:
    static constexpr const char* kEffectsGroup = "effects"; ///< the mix group a source plays in unless told
    static constexpr const char* kMusicGroup = "music";

    std::string clip; ///< clip name in AudioClipLibrary::global(), e.g. "explosions/small"
    std::string group =
        kEffectsGroup;        ///< mix group: its volume (AudioMixer::setGroupVolume) scales the source
    float volume = 1;         ///< 0 .. 1
    float pitch = 1;          ///< speed factor, >= 0 (0 holds the sound where it is)
    bool loop = false;        ///< start over at the end instead of stopping
    bool playOnAwake = false; ///< play as soon as the source is enabled in the scene
    float spatialBlend = 0;   ///< 0 flat (2D) .. 1 placed at the entity (3D)
    float minDistance = 1;    ///< metres within which a 3D sound is at full volume
    float maxDistance = 500;  ///< metres beyond which a 3D sound gets no quieter

    void visitFields(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// Starts the clip from its beginning (again, if playing). Needs the source enabled in a scene and a
    /// known clip; otherwise it logs why and does nothing.
    void play();
    void stop();
    bool isPlaying() const { return playing_ != nullptr; }
    /// Seconds into the clip while playing; 0 when stopped.
    float time() const { return float(time_); }
    /// The clip named by `clip`, or null when unknown. Shared: valid while held.
    std::shared_ptr<const AudioClip> audioClip() const;
    /// Seconds of the named clip at pitch 1; 0 when it is unknown.
    float clipLength() const;

  private:
    friend class AudioMixer;
    /// Advances a playing source by `realSeconds` times pitch; stops it at the clip's end unless it loops.
    void advance(double realSeconds);
    /// The id of the current play() for the audio output: a new id starts a new voice there.
    uint64_t voiceId() const { return voiceId_; }

    std::shared_ptr<const AudioClip> playing_;
    double time_ = 0;
    uint64_t voiceId_ = 0;
};

} // namespace destruct
