// The above/under-water look, the drifting specks and the propellers and engine that follow the
// engine order.
#include <gtest/gtest.h>

#include "backends/headless/RecordingAudioOutput.h"
#include "engine/render/AudioMix.h"
#include "services/SoundEffects.h"
#include "services/register_services_types.h"
#include "support/GameTestWorld.h"
#include "vehicles/AbstractWaterObjectScript.h"
#include "vehicles/SubmergedEffect.h"
#include "vehicles/WaterParticles.h"

namespace iw {
namespace {

// Sets up a viewer carrying SubmergedEffect with two water bodies, specks, a sun and a recording
// audio output, so each test only moves the viewer and reads the scene. The world is the first
// member, so it exists before the objects are created and is destroyed after heard.
class SubmergedEffectTest : public ::testing::Test {
protected:
    SubmergedEffectTest() : w({}) {
        registerServicesTypes();
        AudioMix::reset();
        // The mixer is given a pointer to a member of this fixture, which is why the destructor
        // detaches it before the fixture goes away.
        AudioMix::setOutput(&heard);
        GameObject* sounds = GameObject::create("Sounds");
        sounds->addComponent<AudioSource>();
        sounds->addComponent<SoundEffects>();
        sunLight = GameObject::create("Sun")->addComponent<Light>();
        sunLight->intensity = 1.2f;
        above = GameObject::create("WaterAbove");
        below = GameObject::create("WaterBelow");
        specks = GameObject::create("Specks")->addComponent<ParticleSystem>();
        viewer = GameObject::create("Viewer");
        viewer->transform()->setPosition({0, 1, 0});
        effect = viewer->addComponent<SubmergedEffect>();
        effect->waterBody = above;
        effect->waterBodyUnder = below;
        effect->WaterParticles = specks;
        // Near and far fog distances just under the surface; with depth the far one shrinks
        // towards underWaterMinVisibility.
        effect->underWaterVisibility = {2, 60};
        effect->underWaterMinVisibility = 10;
        effect->underWaterFogColor = Color(0.05f, 0.2f, 0.3f, 1);
        effect->aboveWaterFogMode = true;
        effect->aboveWaterVisibility = {300, 1500};
        effect->sunUnderWaterMaxIntensity = 0.6f;
        effect->sunUnderWaterMinIntensity = 0.1f;
        effect->enterWaterAudio = AudioClip::load("enter_water");
        effect->exitWaterAudio = AudioClip::load("exit_water");
        effect->sun = sunLight;
        effect->awake(); // again, now that the sun is set, as the scene loader would have it
    }
    ~SubmergedEffectTest() override {
        AudioMix::setOutput(nullptr);
        AudioMix::reset();
    }
    // Moves the viewer, then runs frames so the effect sees the new height. The mixer is updated
    // after each frame, so sounds started in it reach heard before splashes() is called.
    void at(float y, int frames = 1) {
        viewer->transform()->setPosition({0, y, 0});
        for (int i = 0; i < frames; ++i) {
            w.frame();
            AudioMix::update();
        }
    }
    int splashes(const std::string& clip) const { return heard.startCounts()[clip]; }

    test::GameTestWorld w;
    RecordingAudioOutput heard;
    Light* sunLight = nullptr;
    GameObject* above = nullptr;
    GameObject* below = nullptr;
    ParticleSystem* specks = nullptr;
    GameObject* viewer = nullptr;
    SubmergedEffect* effect = nullptr;
};

TEST_F(SubmergedEffectTest, CrossingSwitchesTheLookOnceAndDepthDarkensIt) {
    // The first frame counts as coming up: it applies the above-water look and plays the exit
    // sound, which is why the later count of exit_water is 2.
    at(1);
    EXPECT_TRUE(effect->checkedIfAboveWater);
    EXPECT_TRUE(above->activeSelf());
    EXPECT_FALSE(below->activeSelf());
    EXPECT_FALSE(specks->isPlaying());
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, 1500);
    EXPECT_FLOAT_EQ(sunLight->intensity, 1.2f);

    at(-1);
    EXPECT_FALSE(effect->checkedIfAboveWater);
    EXPECT_FALSE(above->activeSelf());
    EXPECT_TRUE(below->activeSelf());
    EXPECT_TRUE(specks->isPlaying());
    EXPECT_TRUE(RenderSettings::fog);
    EXPECT_FLOAT_EQ(RenderSettings::fogColor.b, 0.3f);
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance, 2);
    EXPECT_FLOAT_EQ(sunLight->intensity, 0.6f);
    EXPECT_EQ(splashes("enter_water"), 1);

    // Staying under water only moves the fog and the light with the depth.
    at(-3, 10);
    EXPECT_FLOAT_EQ(sunLight->intensity, 0.6f) << "nearer than 5 the sun stays as set";
    at(-50);
    // At 50 deep both values are halfway: the fog end between 60 and 10 is 35, and the sun between
    // 0.6 and 0.1 is 0.35.
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, 35);
    EXPECT_FLOAT_EQ(sunLight->intensity, 0.35f);
    // Still 1 after eleven more frames under water, so the sound belongs to the crossing, not to
    // being below.
    EXPECT_EQ(splashes("enter_water"), 1);

    // The switch is at changeHeight: 0.1 is still under, 0.2 is above.
    at(0.1f);
    EXPECT_FALSE(effect->checkedIfAboveWater);
    at(0.2f);
    EXPECT_TRUE(effect->checkedIfAboveWater);
    EXPECT_EQ(splashes("exit_water"), 2) << "once on the first frame, once coming up";
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, 1500);
    EXPECT_FLOAT_EQ(sunLight->intensity, 1.2f);
    EXPECT_FALSE(specks->isPlaying());
}

TEST_F(SubmergedEffectTest, AViewerStartingUnderWaterGetsOnlyTheDepthLook) {
    // The constructor's height of 1 does not count as being above, since no frame ran there.
    at(-50);
    EXPECT_TRUE(above->activeSelf()) << "the full look waits for a crossing from above";
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, 35);
    EXPECT_EQ(splashes("enter_water"), 0);
}

TEST(WaterParticles, SpecksAreRecycledNearTheViewerAndFadeWithDistance) {
    test::GameTestWorld w({});
    GameObject* o = GameObject::create("Specks");
    auto* system = o->addComponent<ParticleSystem>();
    auto* cloud = o->addComponent<WaterParticles>();
    cloud->maxParticles = 300;
    w.frame(2);
    ASSERT_EQ(system->particles().size(), 300u);
    EXPECT_FLOAT_EQ(cloud->_distanceToMove, 20);
    // The small margin over 20 allows for rounding, since specks may lie on the sphere itself.
    for (const auto& p : system->particles())
        EXPECT_LE(Vectors::distance(p.position, Vector3(0, 0, 0)), 20.001f);
    // The viewer moves 100 away: every speck is out of range and comes back on the sphere about it.
    o->transform()->setPosition({100, 0, 0});
    w.frame();
    for (const auto& p : system->particles()) {
        EXPECT_NEAR(Vectors::distance(p.position, Vector3(100, 0, 0)), 20, 0.01f);
        EXPECT_GE(p.size, 0.3f);
        EXPECT_LE(p.size, 0.6f);
    }
    // With the move and fade distances equal (the defaults) a speck just beyond is invisible.
    system->particles().front().position = Vector3(100, 25, 0);
    system->particles().back().position = Vector3(100, 5, 0);
    w.frame();
    EXPECT_EQ(system->particles().front().color.a, 0.0f);
    EXPECT_EQ(system->particles().back().color.a, 1.0f);
}

// Calls setMotionEffects() directly, without a vehicle script or a frame, so the mapping from
// order to effects is tested alone.
TEST(VehicleEffects, PropellersBubblesAndEngineFollowTheOrder) {
    test::GameTestWorld w({});
    GameObject* o = GameObject::create("Vehicle");
    auto* helix = GameObject::create("Propeller")->addComponent<Animator>();
    auto* bubbles = GameObject::create("Bubbles")->addComponent<ParticleSystem>();
    auto* engine = GameObject::create("Engine")->addComponent<AudioSource>();
    AbstractWaterObjectScript::Effects fx;
    fx.helixes.push_back(helix);
    fx.bubbles.push_back(bubbles);
    fx.engineSound = engine;
    (void)o;
    // Spin is 4 times the order's size astern and 1.7 times ahead: -0.5 gives 2.0, 0.5 gives 0.85.
    // Engine pitch is 0.7 plus 0.6 times the order's size, so 0.5 gives 1.0 either way.
    struct Case {
        float order, spin, pitch;
    } cases[] = {{-0.5f, 2.0f, 1.0f}, {0.5f, 0.85f, 1.0f}, {0.0f, 0.0f, 0.7f}, {1.0f, 1.7f, 1.3f}};
    for (const Case& c : cases) {
        fx.setMotionEffects(c.order);
        EXPECT_FLOAT_EQ(helix->speed, c.spin) << c.order;
        // The size keeps the order's sign, while the volume takes its magnitude.
        EXPECT_FLOAT_EQ(bubbles->startSize, c.order) << c.order;
        EXPECT_FLOAT_EQ(engine->volume, std::fabs(c.order)) << c.order;
        EXPECT_FLOAT_EQ(engine->pitch, c.pitch) << c.order;
    }
}

} // namespace
} // namespace iw
