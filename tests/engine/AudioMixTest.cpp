// The audio mix: distance fall-off and pan by the listener on the main camera, one-shots over a
// source's own clip, the channel budget keeping the loudest, and the global pause.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/AudioMix.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "support/TestWorld.h"

namespace iw {
namespace {

/// Keeps what the mix submitted.
class CapturingOutput : public AudioOutput {
public:
    // Each call replaces the voices of the one before, so a test sees only the latest frame. The
    // list is copied and can be read after the call.
    void submit(const std::vector<AudioVoice>& v, bool p) override {
        voices = v;
        paused = p;
        ++submits;
    }
    std::vector<AudioVoice> voices;
    bool paused = false;
    int submits = 0;
};

class AudioMixTest : public ::testing::Test {
protected:
    // The mix is static and outlives a test, so it is reset before this fixture's output is
    // installed. The camera is created last and serves as the ear at the origin.
    AudioMixTest() {
        registerRenderTypes();
        auto clip = std::make_unique<AudioClip>();
        clip->name = "test_tone";
        clip->samples.assign(22050, 0.5f); // one second
        AudioClip::add(std::move(clip));
        tone = AudioClip::load("test_tone");
        AudioMix::reset();
        AudioMix::setOutput(&out);
        GameObject* cam = GameObject::create("MainCamera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
    }
    // The mix holds a pointer to the output member, so it is detached before that member is
    // destroyed. The pause is global as well and would silence the next test if left on.
    ~AudioMixTest() override {
        AudioMix::setOutput(nullptr);
        AudioMix::reset();
        AudioListener::setPause(false);
    }
    // The source gets its clip but is not started, so a test can set loop or playOnAwake first.
    AudioSource* source(const Vector3& at, bool spatial = true) {
        GameObject* o = GameObject::create("Source");
        o->transform()->setPosition(at);
        auto* s = o->addComponent<AudioSource>();
        s->spatial = spatial;
        s->setClip(tone);
        return s;
    }
    // The world advances first, so the mix works with the positions and states of this frame.
    void frame() {
        w.frame();
        AudioMix::update();
    }

    test::TestWorld w;
    CapturingOutput out;
    const AudioClip* tone = nullptr;
};

TEST_F(AudioMixTest, DistanceLowersTheGainAndSidesPan) {
    // Camera at the origin looking along +z: +x is the right ear.
    AudioSource* nearRight = source({5, 0, 0});
    // At 600 to the left it still gets a channel, though a faint one, while the source at 1200 is
    // out of range.
    AudioSource* farLeft = source({-600, 0, 0});
    AudioSource* beyond = source({0, 0, 1200});
    for (AudioSource* s : {nearRight, farLeft, beyond}) {
        s->loop = true;
        s->play();
    }
    frame();
    ASSERT_EQ(out.voices.size(), 2u) << "a source past maxDistance takes no channel";
    // Voices arrive loudest first, so the near source is at index 0 even though all three started
    // together.
    const AudioVoice& loud = out.voices[0];
    const AudioVoice& quiet = out.voices[1];
    EXPECT_FLOAT_EQ(loud.gain, 1.0f);
    EXPECT_GT(loud.pan, 0.5f);
    EXPECT_LT(quiet.gain, 0.1f);
    EXPECT_LT(quiet.pan, -0.5f);
    // Gain is full up to the minimum distance, then minimum over distance, and 0 from the maximum
    // on. At 100 that is 10 / 100 = 0.1. At 600 the ratio would still be about 0.017, but the
    // limit makes it 0.
    EXPECT_EQ(AudioMix::attenuation(10, 10, 600), 1.0f);
    EXPECT_NEAR(AudioMix::attenuation(100, 10, 600), 0.1f, 1e-4f);
    EXPECT_EQ(AudioMix::attenuation(600, 10, 600), 0.0f);
}

TEST_F(AudioMixTest, OneShotsPlayOverTheSourceAndEndWithTheirClip) {
    // Not spatial, so the gains below come from the volumes alone.
    AudioSource* s = source({0, 0, 0}, false);
    s->loop = true;
    s->play();
    frame();
    ASSERT_EQ(out.voices.size(), 1u);
    // The id identifies one playback, which shows whether the loop continued or was restarted.
    const long loopId = out.voices[0].id;
    s->playOneShot(tone, 0.5f);
    s->playOneShot(tone, 0.5f);
    frame();
    ASSERT_EQ(out.voices.size(), 3u);
    EXPECT_EQ(out.voices[0].id, loopId) << "the loop goes on under the one-shots";
    EXPECT_FLOAT_EQ(out.voices[1].gain, 0.5f);
    // A frame is 25 ms, so 45 of them make 1.125 s and both one-shots have ended.
    for (int i = 0; i < 45; ++i) // a little over the clip's second
        frame();
    ASSERT_EQ(out.voices.size(), 1u);
    EXPECT_EQ(out.voices[0].id, loopId);
    s->play(); // a new playback from the start is a new voice
    frame();
    ASSERT_EQ(out.voices.size(), 1u);
    EXPECT_NE(out.voices[0].id, loopId);
}

TEST_F(AudioMixTest, TheBudgetKeepsTheLoudestAndDropsTheQuietestOneShots) {
    AudioSource* s = source({0, 0, 0}, false);
    // Volumes rise by 0.02 per shot. The eighth has 0.24 and the ninth 0.26, and the limit checked
    // below, 0.25, falls between them.
    for (int i = 0; i < AudioMix::channelBudget + 8; ++i)
        s->playOneShot(tone, 0.1f + 0.02f * static_cast<float>(i));
    frame();
    ASSERT_EQ(static_cast<int>(out.voices.size()), AudioMix::channelBudget);
    for (const AudioVoice& v : out.voices)
        EXPECT_GT(v.gain, 0.1f + 0.02f * 7.5f) << "the eight quietest are dropped";
    // A loud new shot takes the channel of the quietest; the dropped ones never come back.
    s->playOneShot(tone, 1.0f);
    frame();
    ASSERT_EQ(static_cast<int>(out.voices.size()), AudioMix::channelBudget);
    // The total stays at the budget, so the new shot displaced another one, and as the loudest it
    // comes first.
    EXPECT_FLOAT_EQ(out.voices.front().gain, 1.0f);
}

TEST_F(AudioMixTest, PauseHoldsWhatPlaysAndStartsNothing) {
    AudioSource* music = source({0, 0, 0}, false);
    music->loop = true;
    music->play();
    frame();
    // The music already had a frame to claim its channel, which is why it keeps it during the
    // pause.
    AudioListener::setPause(true);
    // A one-shot requested during the pause is dropped, not queued. A loop started then keeps its
    // playing state and is heard once the pause ends.
    music->playOneShot(tone);
    AudioSource* later = source({0, 0, 0}, false);
    later->loop = true;
    later->play();
    frame();
    EXPECT_TRUE(out.paused);
    ASSERT_EQ(out.voices.size(), 1u) << "only the music that was already sounding keeps its channel";
    AudioListener::setPause(false);
    frame();
    EXPECT_FALSE(out.paused);
    EXPECT_EQ(out.voices.size(), 2u) << "the loop started while paused is heard now; the one-shot is gone";
}

TEST_F(AudioMixTest, EnablingASourceThatPlaysOnAwakeStartsIt) {
    AudioSource* s = source({0, 0, 0}, false);
    s->loop = true;
    s->playOnAwake = true;
    // Disabled before its first frame, so enabling it later is the only thing that can start it.
    s->setEnabled(false);
    frame();
    EXPECT_TRUE(out.voices.empty());
    s->setEnabled(true);
    frame();
    EXPECT_EQ(out.voices.size(), 1u);
}

} // namespace
} // namespace iw
