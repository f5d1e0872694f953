// The effects volume in the assembled game: the pause menu's slider scales every sound but the music, as
// the audio mixer plays them to a real (dummy) sound device.
#include "game/desktop_fixture.h"

#include "explosions/charge.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/entity.h"
#include "platform/scene/template.h"
#include "platform/ui/slider.h"
#include "settings/stored_settings.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace destruct::test {
namespace {

/// Opens the sound device for mixers made while it lives (SDL's dummy driver stands in for a sound card)
/// and starts the scene at an effects volume of 0.35, as a reload keeps the one in force.
struct SoundOn {
    static constexpr float kStartVolume = 0.35f;
    SoundOn() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        AudioMixer::setOutputEnabled(true);
        scenesettings::FXV = kStartVolume;
    }
    ~SoundOn() {
        AudioMixer::setOutputEnabled(false);
        scenesettings::FXV = fxv;
        scenesettings::MscV = music;
        AudioListener::volume = 1;
    }
    float fxv = scenesettings::FXV, music = scenesettings::MscV;
};

class EffectsVolume : protected SoundOn, public DesktopGame {
  protected:
    AudioMixer& mixer() { return scene().system<AudioMixer>(); }
    float heard(const AudioSource& s) {
        StereoGains g = mixer().gainsFor(s);
        return g.left + g.right;
    }
    /// Moves a volume slider of the pause menu as the player does.
    void slide(const char* setting, float value) {
        Entity* control = settingControl(*findStoredSetting(setting), scene().findByPath("Canvas"));
        ASSERT_TRUE(control) << setting;
        control->getInChildren<Slider>(true)->setValue(value);
        frames(1);
    }
    /// A rocket going off in front of the camera; the sound it leaves.
    AudioSource* explosionSound() {
        const Template* rocket = TemplateLibrary::global().find("rockets/rocket");
        EXPECT_TRUE(rocket);
        if (!rocket) return nullptr;
        Entity* e = scene().instantiate(*rocket, {0, 12, 30}, Quat::identity());
        e->get<Charge>()->Dead();
        for (AudioSource* s : scene().findAll<AudioSource>())
            if (s->clip.rfind("explosions/", 0) == 0) return s;
        return nullptr;
    }
};

TEST_F(EffectsVolume, TheSliderScalesExplosionsLiveAndLeavesTheMusicAlone) {
    untilMapBuilt();
    ASSERT_TRUE(mixer().hasOutput()) << "the dummy sound device opened";
    AudioSource* boom = explosionSound();
    ASSERT_TRUE(boom);
    EXPECT_TRUE(boom->isPlaying());
    AudioSource* music = scene().findByPath("Music")->get<AudioSource>();
    ASSERT_TRUE(music && music->isPlaying());

    input().pressCancel(); // the pause menu holds time, so the explosion keeps sounding
    frames(1);
    slide("MusicVolume", 0.6f);
    slide("EffectsVolume", 1);
    float full = heard(*boom), musicHeard = heard(*music);
    ASSERT_GT(full, 0);
    EXPECT_NEAR(musicHeard, 2 * 0.6f, 1e-5) << "the music at the music volume";
    for (float v : {0.5f, 0.1f, 0.0f}) {
        slide("EffectsVolume", v);
        EXPECT_NEAR(heard(*boom), full * v, 1e-5) << "effects volume " << v;
        EXPECT_NEAR(heard(*music), musicHeard, 1e-6) << "the music keeps its own volume";
    }
    slide("EffectsVolume", 0.5f);
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GT(mixer().framesMixed(), 0) << "the device is fed what the mixer hears";
}

// The volume in force when the scene starts applies to the first sound, before any menu was opened.
TEST_F(EffectsVolume, TheVolumeInForceAppliesFromTheFirstSound) {
    untilMapBuilt();
    AudioSource* boom = explosionSound();
    ASSERT_TRUE(boom);
    float atStart = heard(*boom);
    scenesettings::FXV = 1;
    EXPECT_NEAR(atStart, heard(*boom) * kStartVolume, 1e-5);
}

} // namespace
} // namespace destruct::test
