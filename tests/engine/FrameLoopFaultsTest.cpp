// The frame loop under pressure: background scene loads that must switch at a frame fixed by the
// inputs, loads replacing each other, the catch-up cap under a time scale, timed calls scheduled
// by dying components, and registration slips.
#include <fstream>
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/resources.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "support/TestWorld.h"

using namespace iw;
using iw::test::TempDir;
using iw::test::TestWorld;

namespace {

/// A content folder with a scene so large that reading it takes far longer than an empty frame.
class SlowSceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(content.path() / "scenes");
        // About 1.6 MB of numbers for the reader to get through, with a single object to build at
        // the end.
        writeScene("slow", "SlowMarker", 400'000);
        writeScene("quick", "QuickMarker", 0);
        Resources::setContentRoot(content.str());
    }
    // Runs before the members are destroyed, so the content root no longer points into the
    // temporary folder when that goes.
    void TearDown() override { Resources::setContentRoot(IRONWAKE_CONTENT_DIR); }

    void writeScene(const std::string& name, const std::string& marker, int padding) {
        std::ofstream out(content.path() / "scenes" / (name + ".json"));
        out << R"({"objects": [{"name": ")" << marker << R"("}], "padding": [)";
        // The comma goes before each number but the first. Padding 0 leaves an empty array, which
        // is still valid JSON.
        for (int i = 0; i < padding; ++i) out << (i ? ",1.5" : "1.5");
        out << "]}";
    }

    TempDir content;
    TestWorld w;
};

TEST_F(SlowSceneFixture, ABackgroundLoadSwitchesAtTheFrameItWasAllowedHoweverSlowTheRead) {
    // The read may take a different time on each run, yet the switch must fall on the same frame
    // relative to the request.
    for (int run = 0; run < 2; ++run) {
        // Removes the marker of the first run, which the search below would otherwise find at
        // once.
        w.world.clear();
        w.frame();
        // The request is made between frames. If the count reads 5 here, the new scene must be in
        // place once frame 6 has ended.
        const long requested = Time::frameCount() + 1;
        long switched = -1;
        std::shared_ptr<AsyncOperation> op;
        // The limit of 40 frames ends the loop when the switch never comes; switched then stays -1
        // and the comparison fails.
        for (int i = 0; i < 40 && switched < 0; ++i) {
            if (i == 0) op = SceneManager::loadSceneAsync("slow");
            w.frame();
            if (GameObject::find("SlowMarker")) switched = Time::frameCount();
        }
        ASSERT_TRUE(op);
        EXPECT_EQ(switched, requested) << "run " << run;
        EXPECT_TRUE(op->isDone());
    }
}

TEST_F(SlowSceneFixture, HeldBackActivationSwitchesAtTheEndOfTheFrameThatAllowsIt) {
    auto op = SceneManager::loadSceneAsync("slow");
    // Must come before the next frame, which would otherwise make the switch.
    op->setAllowSceneActivation(false);
    w.frame(3);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f) << "a held-back load reads as read, whatever the worker did";
    EXPECT_EQ(GameObject::find("SlowMarker"), nullptr);
    op->setAllowSceneActivation(true);
    w.frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_NE(GameObject::find("SlowMarker"), nullptr);
}

TEST_F(SlowSceneFixture, ALoadThatAnotherReplacesReportsDoneWithTheSwitch) {
    auto first = SceneManager::loadSceneAsync("slow");
    // Holding the first load back keeps it pending, so the second request really has something to
    // replace.
    first->setAllowSceneActivation(false);
    w.frame();
    auto second = SceneManager::loadSceneAsync("quick"); // a second tap while the first waits
    w.frame();
    EXPECT_TRUE(second->isDone());
    EXPECT_TRUE(first->isDone()) << "whoever waits on the first load is not left waiting for ever";
    EXPECT_EQ(SceneManager::activeSceneName(), "quick");
    // The replaced load counts as done, but its objects were never built into the world.
    EXPECT_EQ(GameObject::find("SlowMarker"), nullptr);
}

TEST(FrameClock, TheCatchUpCapBoundsTheScaledDelta) {
    struct Case {
        float timeScale;
        double frame;
        float expectedDelta;
    };
    // The delta is the frame time multiplied by the scale, then capped at 0.333. The order shows
    // in 0.5 x 0.4: the result is 0.2, where capping the frame first would give about 0.167.
    const Case cases[] = {
        {1.0f, 0.025, 0.025f}, {2.0f, 0.25, 0.333f}, {0.5f, 1.0, 0.333f}, {0.5f, 0.4, 0.2f}, {0.0f, 1.0, 0.0f}};
    for (const Case& c : cases) {
        TestWorld w;
        Time::setTimeScale(c.timeScale);
        const double before = Time::timeAsDouble();
        w.world.step(c.frame);
        EXPECT_NEAR(Time::deltaTime(), c.expectedDelta, 1e-6) << c.timeScale << " x " << c.frame;
        EXPECT_NEAR(Time::timeAsDouble() - before, c.expectedDelta, 1e-6) << c.timeScale << " x " << c.frame;
    }
}

/// Schedules timed calls from its last hooks.
class LastWords : public Component {
public:
    // Both hooks schedule work while the component is on its way out. The one-off call and the
    // repeating one are each removed only if the clean-up comes after the hook that made them.
    void onDisable() override { invoke("remember", 1.0f); }
    void onDestroy() override { invokeRepeating("remember", 1.0f, 1.0f); }
    void remember() { ++remembered; }
    // Static, because the count is read after the components are gone.
    static int remembered;
};
int LastWords::remembered = 0;

TEST(TimedCalls, CallsScheduledInOnDisableAndOnDestroyEndWithTheComponent) {
    ComponentRegistry::add<LastWords>("LastWords").method("remember", &LastWords::remember);
    TestWorld w;
    LastWords::remembered = 0;
    // Destroys the component alone first, then the object together with its component, since both
    // ways must clear the calls.
    for (bool wholeObject : {false, true}) {
        GameObject* go = GameObject::create("Speaker");
        auto* c = go->addComponent<LastWords>();
        w.frame();
        if (wholeObject) Object::destroy(go);
        else Object::destroy(c);
        w.frame();
        EXPECT_EQ(w.world.pendingInvokeOwners(), 0u) << "nothing stays indexed under a dead component";
    }
    // Well past the one-second delay, so a call that had survived would have been counted.
    w.seconds(3);
    EXPECT_EQ(LastWords::remembered, 0);
}

class Unlisted : public Component {
public:
    // Exists so that the missing registration, not a missing method, is what stops the call.
    void ping() {}
};
class Hull : public Component {};
class Frigate : public Hull {};

TEST(RegistrationDeathTest, ADerivedClassRegisteredBeforeItsBaseStopsWithWhatWasForgotten) {
    // This style starts the test program anew for the child process instead of continuing from a
    // bare fork, which would copy locks but not the other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's own arguments.
    EXPECT_DEATH((ComponentRegistry::add<Frigate, Hull>("Frigate")), "Frigate.*before its base class.*Hull");
}

TEST(RegistrationDeathTest, AnUnregisteredClassCalledByNameStopsWithWhatWasForgotten) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The world is built inside the statement, so it exists only in the child process that is
    // meant to die.
    EXPECT_DEATH(
        {
            TestWorld w;
            GameObject::create("Lonely")->addComponent<Unlisted>()->invoke("ping", 0.5f);
        },
        "Unlisted.*'ping'.*never registered");
    // Starting a routine by name needs the registry just as a timed call does. A registered class
    // with an unknown name is treated more mildly: that is logged and ignored.
    EXPECT_DEATH(
        {
            TestWorld w;
            GameObject::create("Lonely")->addComponent<Unlisted>()->startCoroutine("wander");
        },
        "Unlisted.*'wander'.*never registered");
}

} // namespace
