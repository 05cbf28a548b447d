// Animator clips: rotation keys, per-clip speed, normalised time and cross-fades.
#include <gtest/gtest.h>

#include "platform/render.h"
#include "support/TestWorld.h"

using namespace iw;
using iw::test::LogCapture;
using iw::test::TestWorld;

namespace {
/// The turret's end-of-set-up hook: cross-fades to idle, as the clip's last event.
class SetupDone : public Component {
public:
    int calls = 0;
    void turretReady() {
        ++calls;
        getComponent<Animator>()->crossFade("idle", 0.5f);
    }
};

Animator::Clip clip(const std::string& name, float length, bool loop) {
    Animator::Clip c;
    c.name = name;
    c.length = length;
    c.loop = loop;
    return c;
}

/// The angle in degrees between two rotations.
float angleBetween(const Quaternion& a, const Quaternion& b) {
    return glm::degrees(2 * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

class AnimatorClipsTest : public ::testing::Test {
protected:
    AnimatorClipsTest() {
        ComponentRegistry::add<SetupDone>("AnimatorClipsTest_SetupDone")
            .method("TurretReady", &SetupDone::turretReady);
        GameObject* go = GameObject::create("Part");
        done = go->addComponent<SetupDone>();
        animator = go->addComponent<Animator>();
        Animator::Clip spin = clip("spin", 1, true);
        spin.rotationKeys = {{0, 0, 0}, {0, 0, 360}};
        Animator::Clip setup = clip("setup", 2, false);
        setup.positionKeys = {{0, 0, 0}, {0, 10, 0}};
        setup.events = {{1.99f, "TurretReady"}}; // at the end (frames need not hit 2 exactly)
        Animator::Clip idle = clip("idle", 1, true);
        idle.positionKeys = {{0, 0, 0}, {0, 0, 0}};
        animator->clips = {spin, setup, idle};
    }
    Quaternion rotation() const { return animator->transform()->localRotation(); }
    TestWorld w;
    SetupDone* done = nullptr;
    Animator* animator = nullptr;
};
} // namespace

TEST_F(AnimatorClipsTest, RotationKeysTurnThePropellerAtTheAnimatorAndClipSpeeds) {
    struct Case {
        float animatorSpeed;
        float clipSpeed;
        int frames;
        float degrees; // about the forward axis, after the frames
    };
    const Case cases[] = {
        {1, 1, 10, 90},                     // a quarter of a 1 s clip
        {0.85f, 1, 20, 153},                // ahead at thrust 0.5: 1.7 × 0.5
        {1, 2, 10, 180},     {2, 2, 50, 0}, // 1.25 s at 4×: five whole turns
        {0, 1, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.animatorSpeed) + " × " + std::to_string(c.clipSpeed));
        animator->speed = c.animatorSpeed;
        animator->clip("spin")->speed = c.clipSpeed;
        ASSERT_TRUE(animator->play("spin"));
        w.frame(c.frames);
        EXPECT_LT(angleBetween(rotation(), Rotations::euler(0, 0, c.degrees)), 0.5f);
    }
}

TEST_F(AnimatorClipsTest, NormalisedTimeCountsPassesAndIsZeroForOtherClips) {
    EXPECT_EQ(animator->normalizedTime(), 0);
    animator->play("spin");
    w.frame(60); // 1.5 s
    EXPECT_NEAR(animator->normalizedTime(), 1.5f, 1e-3f);
    EXPECT_NEAR(animator->normalizedTime("spin"), 1.5f, 1e-3f);
    EXPECT_EQ(animator->normalizedTime("idle"), 0);
    animator->play("idle");
    EXPECT_EQ(animator->normalizedTime("idle"), 0) << "a clip just started is at its beginning";
    w.frame();
    EXPECT_GT(animator->normalizedTime("idle"), 0);
    animator->stop();
    EXPECT_EQ(animator->normalizedTime("idle"), 0);
    animator->clip("setup")->events.clear();
    animator->play("setup");
    w.frame(100);
    EXPECT_EQ(animator->normalizedTime("setup"), 1) << "a clip that does not loop stays at its end";
}

TEST_F(AnimatorClipsTest, AFasterSetUpEndsSoonerAndCrossFadesIntoIdle) {
    animator->clip("setup")->speed *= 2; // the turret's random factor
    animator->play("setup");
    w.frame(39);
    EXPECT_EQ(done->calls, 0);
    EXPECT_NEAR(animator->transform()->localPosition().y, 9.75f, 1e-3f);
    w.frame();
    ASSERT_EQ(done->calls, 1) << "2 s of clip at twice the speed: 1 s";
    EXPECT_EQ(animator->currentClip(), "idle");
    EXPECT_TRUE(animator->isPlaying("idle"));
    // The pose blends from where the set-up left it into idle's over half a second.
    EXPECT_NEAR(animator->transform()->localPosition().y, 10, 1e-3f);
    w.frame(10);
    EXPECT_NEAR(animator->transform()->localPosition().y, 5, 1e-3f);
    w.frame(10);
    EXPECT_NEAR(animator->transform()->localPosition().y, 0, 1e-3f);
    w.frame(10);
    EXPECT_NEAR(animator->transform()->localPosition().y, 0, 1e-3f);

    // Fading to the clip that plays lets it play on; an unknown clip is refused.
    const float before = animator->normalizedTime();
    EXPECT_TRUE(animator->crossFade("idle"));
    EXPECT_EQ(animator->normalizedTime(), before);
    LogCapture log;
    EXPECT_FALSE(animator->crossFade("fire"));
    EXPECT_TRUE(log.contains("no clip 'fire'"));
    EXPECT_EQ(animator->currentClip(), "idle");
}
