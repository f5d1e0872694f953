// AudioMixer: the scene's audio system; advances playing sources and feeds the sound device.
#pragma once

#include "platform/scene/scene.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace destruct {

class AudioSource;
class AudioListener;
class AudioDevice;

/// Linear gains of one source on the two output channels.
struct StereoGains {
    float left = 0, right = 0;
};

/// One per scene (`scene.system<AudioMixer>()`), made by the first source or listener. At the start
/// of each frame playing sources advance by the frame's real time; after the frame their voices go to
/// the device, when output is on and a device opened. Without output the same state runs silently.
class AudioMixer : public SceneSystem {
  public:
    explicit AudioMixer(Scene& scene);
    ~AudioMixer() override;

    /// Whether mixers made from now on open the sound device. Off at first (tests, tools, headless).
    static void setOutputEnabled(bool on);
    static bool outputEnabled();
    /// True when this mixer feeds a device.
    bool hasOutput() const { return device_ != nullptr; }
    /// Output frames the device has mixed so far; 0 without output.
    int64_t framesMixed() const;

    /// Sources and listeners register while enabled; pointers are dropped before they die.
    void addSource(AudioSource& s);
    void removeSource(AudioSource& s);
    void addListener(AudioListener& l);
    void removeListener(AudioListener& l);
    /// The listener 3D sounds are heard from: the first one enabled, or null.
    AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }
    int playingCount() const;

    /// Makes `volume` (read at every mix, held to 0 .. 1) scale every source of the mix group `group`,
    /// as a settings slider does; an empty function lets the group play at full volume again.
    void setGroupVolume(const std::string& group, std::function<float()> volume);
    /// The volume of the mix group `group` now: 1 for a group nobody set.
    float groupVolume(const std::string& group) const;

    /// How loud `source` is heard now on each side: its volume, its group's volume, the master volume
    /// and, blended by its spatial blend, distance attenuation (min/max distance, inverse law) and pan
    /// from the listener.
    StereoGains gainsFor(const AudioSource& source) const;

    void beginFrame(Scene& scene) override;
    void render(Scene& scene) override;
    void addStats(std::map<std::string, double>& stats) const override;

  private:
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    std::map<std::string, std::function<float()>, std::less<>> groupVolumes_;
    std::unique_ptr<AudioDevice> device_;
};

} // namespace destruct
