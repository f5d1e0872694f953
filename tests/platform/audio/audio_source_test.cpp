// Sources through the frame loop: real-time play, pitch, looping, play on awake, stopping.
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/entity.h"
#include "support/scene_test_context.h"

namespace destruct::test {
namespace {

// Drives audio sources through the scene's frame loop and checks what they report about themselves
// and what the mixer counts. The fixture registers one generated clip in the global library, and
// sources refer to it by name, so these tests need no sound file. A test starts a source, steps
// frames or real time, then reads its state; the expected times follow from the clip's half
// second.
class AudioSourceTest : public SceneTestContext {
  protected:
    // 300 samples at 600 a second last 0.5 s, and one frame at 60 Hz covers exactly 10 of them.
    AudioSourceTest() {
        // Half a second of a quiet hum at a rate that divides the 60 Hz frames evenly.
        AudioClipLibrary::global().add(
            std::make_shared<AudioClip>("test/half_second", 600, 1, std::vector<int16_t>(300, 1000)));
    }
    AudioSource& source(const std::string& name, bool loop = false) {
        auto* s = entity(name)->add<AudioSource>();
        s->clip = "test/half_second";
        s->loop = loop;
        return *s;
    }
    AudioMixer& mixer() { return scene().system<AudioMixer>(); }
};

TEST_F(AudioSourceTest, PlaysInRealTimeTimesPitchAndStopsAtTheEnd) {
    clock().timeScale = 0.1f; // slow motion must not slow the sound
    struct Case {
        float pitch;
        int framesToEnd; // at 60 frames a second
    } cases[] = {{1, 30}, {2, 15}, {0.5f, 60}};
    // The clip's 0.5 s takes 30 / pitch frames: pitch 2 ends after 15, pitch 0.5 after 60.
    for (const Case& c : cases) {
        AudioSource& s = source("speaker");
        s.pitch = c.pitch;
        s.play();
        EXPECT_TRUE(s.isPlaying());
        EXPECT_EQ(s.time(), 0);
        frames(c.framesToEnd - 1);
        EXPECT_TRUE(s.isPlaying()) << "pitch " << c.pitch;
        // time() counts seconds of the clip, not of the wall clock: at pitch 2, 14 frames give 14
        // / 60 * 2 = 0.467.
        EXPECT_NEAR(s.time(), (c.framesToEnd - 1) / 60.0 * c.pitch, 1e-4) << "pitch " << c.pitch;
        frames(1);
        EXPECT_FALSE(s.isPlaying()) << "pitch " << c.pitch;
        EXPECT_EQ(s.time(), 0);
        scene().destroy(&s.entity());
        frames(1);
    }
}

TEST_F(AudioSourceTest, LoopingWrapsAroundAndPlayingAgainRestarts) {
    AudioSource& s = source("wind", true);
    s.play();
    // 1.2 s is two full rounds of 0.5 s plus 0.2 s into the third.
    simulateReal(1.2);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.2, 1e-3);
    s.play();
    EXPECT_EQ(s.time(), 0);
    s.loop = false;
    simulateReal(0.6);
    EXPECT_FALSE(s.isPlaying()) << "a loop switched off ends at the clip's end";
}

TEST_F(AudioSourceTest, TemplateWithPlayOnAwakePlaysWhenCloned) {
    Template& t = templateFrom("test/boom", R"({"name": "boom", "components": [
        {"type": "AudioSource", "clip": "test/half_second", "playOnAwake": true, "volume": 0.5,
         "spatialBlend": 1, "minDistance": 2, "maxDistance": 50}]})");
    Entity* boom = scene().instantiate(t, {1, 2, 3}, {});
    auto* s = boom->get<AudioSource>();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isPlaying()) << "playing before instantiate returns";
    EXPECT_FLOAT_EQ(s->clipLength(), 0.5f);
    EXPECT_FLOAT_EQ(s->volume, 0.5f);
    EXPECT_FLOAT_EQ(s->minDistance, 2);
    EXPECT_EQ(mixer().playingCount(), 1) << "the prototype itself stays silent";
}

TEST_F(AudioSourceTest, DisabledOrRemovedSourcesFallSilent) {
    AudioSource& a = source("a", true);
    AudioSource& b = source("b", true);
    a.play();
    b.play();
    a.entity().setActive(false);
    EXPECT_FALSE(a.isPlaying());
    a.play();
    EXPECT_FALSE(a.isPlaying()) << "an inactive source cannot start";
    // a is already silent and b loops without end, so a count of 0 shows that destroying b stopped
    // it.
    scene().destroy(&b.entity());
    frames(2);
    EXPECT_EQ(mixer().playingCount(), 0);
    // a still exists here, but inactive, so it is left out of this figure.
    EXPECT_EQ(scene().stats()["audioSources"], 0);

    AudioSource& c = source("c");
    c.clip = "test/no_such_clip";
    c.play();
    EXPECT_FALSE(c.isPlaying());
    EXPECT_EQ(c.clipLength(), 0);
}

} // namespace
} // namespace destruct::test
