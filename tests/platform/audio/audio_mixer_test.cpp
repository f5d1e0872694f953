// What the listener hears: master and group volumes, distance and pan; the console's volume; the device.
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/entity.h"
#include "support/run_game.h"
#include "support/scene_test_context.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace destruct::test {
namespace {

// The master volume is static and would carry over from one test to the next, so it is set to 1
// both before and after each test. The clip added here is one second long: 8000 samples at 8000 a
// second.
class AudioMixerTest : public SceneTestContext {
  protected:
    AudioMixerTest() {
        AudioListener::volume = 1;
        AudioClipLibrary::global().add(
            std::make_shared<AudioClip>("test/hum", 8000, 1, std::vector<int16_t>(8000, 4000)));
    }
    ~AudioMixerTest() override { AudioListener::volume = 1; }
    AudioMixer& mixer() { return scene().system<AudioMixer>(); }
};

// A fully 3D sound fades as 1 over its distance, held between 1 m and the source's maximum: 10 m
// gives 0.1, and 1000 m counts as 100 and gives 0.01. To the side, the far ear gets a fifth of the
// near one: 0.5 and 0.1 at 2 m. The blend mixes this with the flat gain of 1, so at half blend the
// left is (1 + 0.1) / 2 = 0.55. Master volume scales the result and is capped at 1.
TEST_F(AudioMixerTest, GainsFollowVolumeDistanceAndPan) {
    Entity* ear = entity("camera");
    ear->add<AudioListener>();
    struct Case {
        const char* what;
        Vec3 at;
        float blend;
        float listenerYaw;
        float master;
        float left, right;
    } cases[] = {
        {"flat sound far away", {0, 0, 900}, 0, 0, 1, 1, 1},
        {"3D ahead at 10 m", {0, 0, 10}, 1, 0, 1, 0.1f, 0.1f},
        {"3D inside the min distance", {0, 0, 0.5f}, 1, 0, 1, 1, 1},
        {"3D past the max distance", {0, 1000, 0}, 1, 0, 1, 0.01f, 0.01f},
        {"3D to the right at 2 m", {2, 0, 0}, 1, 0, 1, 0.1f, 0.5f},
        {"half 3D to the right", {2, 0, 0}, 0.5f, 0, 1, 0.55f, 0.75f},
        {"listener turned round", {2, 0, 0}, 1, 180, 1, 0.5f, 0.1f},
        {"master volume halves", {0, 0, 10}, 1, 0, 0.5f, 0.05f, 0.05f},
        {"master volume above 1 is 1", {0, 0, 0}, 0, 0, 3, 1, 1},
    };
    for (const Case& c : cases) {
        Entity* e = entity("speaker", c.at);
        auto* s = e->add<AudioSource>();
        s->spatialBlend = c.blend;
        s->maxDistance = 100;
        // Turning the listener by 180 degrees swaps the ears for a sound that stays where it is.
        ear->transform().setEulerAngles({0, c.listenerYaw, 0});
        AudioListener::volume = c.master;
        StereoGains g = mixer().gainsFor(*s);
        EXPECT_NEAR(g.left, c.left, 1e-5) << c.what;
        EXPECT_NEAR(g.right, c.right, 1e-5) << c.what;
        // The speaker is removed before the next case, so each case is measured with a single
        // source in the scene.
        scene().destroy(e);
        frames(1);
    }
}

// Both listeners face the speaker, one from 10 m and one from 1 m, so the gain tells which one
// hears it: 0.5 × 0.1 = 0.05 for the first and 0.5 × 1 for the second.
TEST_F(AudioMixerTest, SourceVolumeScalesAndTheFirstEnabledListenerHears) {
    Entity* first = entity("first", {0, 0, -9});
    Entity* second = entity("second", {0, 0, 0});
    first->add<AudioListener>();
    second->add<AudioListener>();
    auto* s = entity("speaker", {0, 0, 1})->add<AudioSource>();
    s->spatialBlend = 1;
    s->volume = 0.5f;
    EXPECT_NEAR(mixer().gainsFor(*s).left, 0.05f, 1e-5) << "heard 10 m away by the first listener";
    first->setActive(false);
    EXPECT_EQ(mixer().listener(), second->get<AudioListener>());
    EXPECT_NEAR(mixer().gainsFor(*s).left, 0.5f, 1e-5);
}

TEST_F(AudioMixerTest, AGroupsVolumeScalesOnlyItsOwnSourcesAndIsReadLive) {
    auto* effect = entity("effect")->add<AudioSource>();
    auto* music = entity("music")->add<AudioSource>();
    music->group = AudioSource::kMusicGroup;
    float slider = 0.5f;
    // The mixer is given a function, not a number, and asks it again for each gain. It refers to
    // the local slider, so it must be unset before the slider goes out of scope, as the end of the
    // test does.
    mixer().setGroupVolume(AudioSource::kEffectsGroup, [&] { return slider; });
    // Values outside 0 to 1 are clamped: -1 is heard as 0, and 4 as 1.
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {0.2f, 0.2f}, {-1, 0}, {4, 1}};
    for (auto [set, heard] : cases) {
        slider = set;
        EXPECT_NEAR(mixer().gainsFor(*effect).left, heard, 1e-6) << set;
        EXPECT_NEAR(mixer().gainsFor(*music).left, 1, 1e-6) << "a group nobody set plays at full volume";
    }
    mixer().setGroupVolume(AudioSource::kEffectsGroup, nullptr);
    EXPECT_NEAR(mixer().gainsFor(*effect).left, 1, 1e-6) << "unset again";
}

TEST(AudioConsole, MasterVolumeIsTheAudioOwnersVolume) {
    // The last command is meant to fail. The first two must still have taken effect, and the
    // failure shows only in the exit status.
    GameRun run =
        runGame("set audio.volume 0.25\nget audio.volume\nset audio.volume loud\n", {"--scene", "empty"});
    const nlohmann::json* got = run.first("get");
    ASSERT_TRUE(got) << run.stdoutText;
    EXPECT_EQ((*got)["value"], 0.25);
    EXPECT_EQ(run.status, 1) << "a word is no volume";
}

// The audio thread really runs and mixes while the scene plays; SDL's dummy driver stands in for a
// sound card, so nothing is heard.
TEST_F(AudioMixerTest, DeviceMixesPlayingSourcesOnItsOwnThread) {
    // The final 0 leaves a driver that is already set in the environment as it is.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    AudioMixer::setOutputEnabled(true);
    // Switches output off again on each way out of the test, including the early return that
    // GTEST_SKIP makes.
    struct Reset {
        ~Reset() { AudioMixer::setOutputEnabled(false); }
    } reset;
    auto* s = entity("speaker")->add<AudioSource>();
    if (!mixer().hasOutput()) GTEST_SKIP() << "SDL has no audio driver here";
    s->clip = "test/hum";
    // The clip lasts one second and the loop below at least 0.2 s; looping keeps the source
    // playing even if a slow machine takes far longer.
    s->loop = true;
    s->play();
    for (int i = 0; i < 20; ++i) {
        frames(1);
        s->volume = float(i % 2); // the main thread keeps changing what the audio thread reads
        // Gives the audio thread real time to run, since stepping frames alone may finish before
        // it has mixed anything.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(mixer().framesMixed(), 0);
    EXPECT_TRUE(s->isPlaying());
}

} // namespace
} // namespace destruct::test
