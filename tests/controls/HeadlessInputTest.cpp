// Scripted touches and the autopilot on the game's on-screen controls (the content template),
// through the input pass as the program runs them.
#include <fstream>
#include <gtest/gtest.h>

#include "controls/ControlsWorld.h"
#include "controls/HeadlessInput.h"
#include "controls/TouchScript.h"
#include "controls/YokeJoystickScript.h"
#include "platform/resources.h"
#include "platform/time.h"

using namespace iw;
using iw::test::ControlsWorld;
using iw::test::LogCapture;
using iw::test::TempDir;
using Kind = TouchScript::Command::Kind;

namespace {

// ----- The script's lines -------------------------------------------------------------------

struct GoodLine {
    // A script line and the command it must give. Parts that a line does not state are expected as
    // zero, and a hold has one point, which appears as both from and to.
    const char* text;
    Kind kind;
    double time;
    const char* control;
    Vector2 from, to;
    double duration;
};

TEST(TouchScriptTest, ReadsEveryKindOfLine) {
    // The drag line also covers leading spaces, a tab between words and a comment after the
    // command.
    const GoodLine cases[] = {
        {"2.5 press Release_Torpedo", Kind::Press, 2.5, "Release_Torpedo", {0, 0}, {0, 0}, 0},
        {"3 hold ThrottleBack 0 0.13 for 4", Kind::Hold, 3, "ThrottleBack", {0, 0.13f}, {0, 0.13f}, 4},
        {"  1.25\tdrag Lookpad -0.1 0 0.2 0.05 over 1.5  # sweep",
         Kind::Drag,
         1.25,
         "Lookpad",
         {-0.1f, 0},
         {0.2f, 0.05f},
         1.5},
        {"0 release YokeJoystick", Kind::Release, 0, "YokeJoystick", {0, 0}, {0, 0}, 0},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.text);
        TouchScript script;
        std::string error;
        ASSERT_TRUE(script.parse(std::string("# a comment\n\n") + c.text + "\n", error)) << error;
        ASSERT_EQ(script.commands().size(), 1u);
        const TouchScript::Command& cmd = script.commands()[0];
        EXPECT_EQ(cmd.kind, c.kind);
        EXPECT_EQ(cmd.time, c.time);
        EXPECT_EQ(cmd.control, c.control);
        EXPECT_EQ(cmd.from, c.from);
        EXPECT_EQ(cmd.to, c.to);
        EXPECT_EQ(cmd.duration, c.duration);
        EXPECT_EQ(cmd.line, 3);
    }
}

TEST(TouchScriptTest, CommandsRunInTimeOrder) {
    TouchScript script;
    std::string error;
    // B and C share the time 5 and must keep their order in the file, so the sort has to be
    // stable: A at 1, then B, then C.
    ASSERT_TRUE(script.parse("5 press B\n1 press A\n5 press C\n", error));
    ASSERT_EQ(script.commands().size(), 3u);
    EXPECT_EQ(script.commands()[0].control, "A");
    EXPECT_EQ(script.commands()[1].control, "B");
    EXPECT_EQ(script.commands()[2].control, "C");
}

TEST(TouchScriptTest, ABadLineIsNamedByItsNumber) {
    // The faults are a missing, unreadable or negative time, a missing control, an unknown verb, a
    // surplus word, too few coordinates, the wrong word before the duration and a negative
    // duration. Hold takes "for" and drag takes "over"; they are not interchangeable.
    const char* bad[] = {
        "press A",
        "x press A",
        "-1 press A",
        "1 press",
        "1 tap A",
        "1 press A now",
        "1 hold A 0 for 2",
        "1 hold A 0 0 during 2",
        "1 hold A 0 0 for -1",
        "1 drag A 0 0 1 over 2",
        "1 drag A 0 0 1 1 for 2",
        "1",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        TouchScript script;
        std::string error;
        EXPECT_FALSE(script.parse(std::string("0 press A\n# fine\n") + line + "\n9 press B\n", error));
        // rfind with start position 0 can match only at the very beginning, so this tests for a
        // prefix.
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
        EXPECT_TRUE(script.commands().empty());
    }
}

TEST(TouchScriptTest, AFileThatCannotBeReadIsAnError) {
    HeadlessInput input;
    std::string error;
    EXPECT_FALSE(input.loadScript("/nonexistent/script.txt", error));
    EXPECT_NE(error.find("/nonexistent/script.txt"), std::string::npos);
    // A failed load must not leave the input switched on with nothing to play.
    EXPECT_FALSE(input.active());
}

// ----- Running on the game's controls ---------------------------------------------------------

/// A game scene's arrangement: the UI plane centred on x = y = 0, far beyond the sea in z, the
/// controls template one unit in front of the UI camera, and the headless input in the world's
/// input pass.
class GameControlsTest : public ::testing::Test {
protected:
    // The controls are created at the world's UI origin, so their positions minus w.origin are
    // UI-plane points. The closing frame lets the new objects start before a test reads or touches
    // them.
    GameControlsTest() : w(Vector3(0, 0, -10000)) {
        const Template* controls = Resources::load("UI/GameControls");
        EXPECT_NE(controls, nullptr);
        Object::instantiate(controls, w.origin, Rotations::identity());
        // The world calls feedFrame as its input pass, so the tests below only run frames and the
        // touches come from the script or the autopilot.
        w.world.setInputPass([this] { input.feedFrame(); });
        w.frame();
    }
    void loadScript(const std::string& text) {
        std::string path = dir.str() + "/script.txt";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before loadScript opens it.
        std::ofstream(path) << text;
        std::string error;
        ASSERT_TRUE(input.loadScript(path, error)) << error;
    }
    ControlsWorld w;
    HeadlessInput input;
    TempDir dir;
};

TEST_F(GameControlsTest, TheControlsSitWhereThumbsReachThem) {
    // A missing control fails the check and gives the zero point, so the lambda never dereferences
    // null and the other controls are still examined.
    auto uiPoint = [&](const char* name) {
        GameObject* o = GameObject::find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? Vector2(o->transform()->position()) - Vector2(w.origin) : Vector2(0);
    };
    // The UI camera shows 0.5 units above and below its centre, so half the width is 0.5 * 1280 /
    // 720, about 0.889. Starting with 0.5f keeps the integer sizes out of an integer division. The
    // yoke must therefore lie between -0.889 and -0.444.
    const float halfWidth = 0.5f * ControlsWorld::screenWidth / ControlsWorld::screenHeight;
    Vector2 yoke = uiPoint("YokeJoystick"), throttle = uiPoint("ThrottleBack"), pad = uiPoint("Lookpad");
    EXPECT_LT(yoke.x, -halfWidth * 0.5f);
    EXPECT_GT(yoke.x, -halfWidth);
    EXPECT_LT(yoke.y, -0.2f);
    EXPECT_GT(throttle.x, halfWidth * 0.5f);
    EXPECT_LT(throttle.x, halfWidth);
    EXPECT_LT(throttle.y, -0.1f);
    EXPECT_NEAR(pad.x, 0, 1e-5f);
    EXPECT_GT(pad.y, 0);
    // The knob rests where the yoke glides it home, so the two never drift apart.
    GameObject* knob = GameObject::find("Knob");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->transform()->localPosition(), Vec3::zero);

    // A narrower screen moves the side groups in with its edges.
    Screen::setSize(960, 720);
    w.frame(2);
    // At 960 by 720 half the width is about 0.667, so the left edge, and the yoke with it, moves
    // right by about 0.222.
    EXPECT_NEAR(uiPoint("YokeJoystick").x - yoke.x, halfWidth - 960.0f / 720 * 0.5f, 1e-4f);
}

TEST_F(GameControlsTest, AScriptWorksTheThrottleTheYokeAndAButton) {
    // The three commands overlap in time: the throttle is held from 0.1 to 0.6 s and the yoke from
    // 0.2 to 0.7 s, with the press at 0.3 s while both are down. This needs several fingers at
    // once.
    loadScript("0.1 hold ThrottleBack 0 0.13 for 0.5\n"
               "0.2 hold YokeJoystick 0.06 0 for 0.5\n"
               "0.3 press Lookpad\n");
    int lookpadPresses = 0;
    float steeredRoll = 0;
    while (Time::unscaledTime() < 1.5f) {
        w.frame();
        if (InputManager::clickedButton == "Lookpad") ++lookpadPresses;
        // Samples the roll well inside the yoke's hold. After the release it returns to 0, so a
        // reading at the end of the loop could not show the steering.
        if (Time::unscaledTime() > 0.4f && Time::unscaledTime() < 0.6f) steeredRoll = InputManager::roll;
    }
    EXPECT_NEAR(InputManager::thrust, 1, 1e-4f); // the lever stays forward after the finger lifts
    EXPECT_EQ(steeredRoll, 1);
    EXPECT_EQ(InputManager::roll, 0);
    // The name is published in the frame where the press begins, so counting frames counts
    // presses.
    EXPECT_EQ(lookpadPresses, 1);
    EXPECT_TRUE(Input::touches().empty());
}

TEST_F(GameControlsTest, ADragRestsAtItsEndUntilReleased) {
    loadScript("0 drag YokeJoystick 0 0 -0.08 0 over 0.25\n"
               "1 release YokeJoystick\n");
    // The drag ends at 0.25 s. At 0.8 s the finger must still be down and at rest, because a drag,
    // unlike a hold, does not lift by itself.
    w.seconds(0.8);
    EXPECT_EQ(InputManager::roll, -1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, Touch::Phase::Stationary);
    // Runs past the release at 1 s and leaves the yoke time to glide back to the centre.
    w.seconds(0.5);
    EXPECT_EQ(InputManager::roll, 0);
}

TEST_F(GameControlsTest, AScriptNamingAMissingControlSaysSoAndGoesOn) {
    // Loading succeeds although the first control does not exist: names are looked up when a
    // command runs, not when the script is read. The second command must still pull the throttle
    // fully back.
    loadScript("0.05 press NoSuchButton\n0.1 hold ThrottleBack 0 -0.13 for 0.2\n");
    LogCapture log;
    w.seconds(0.5);
    EXPECT_TRUE(log.contains("script line 1: no control named NoSuchButton"));
    EXPECT_NEAR(InputManager::thrust, -1, 1e-4f);
}

// ----- Autopilot ----------------------------------------------------------------------------

struct LandCase {
    float landX; // centre of a wall of land ahead, off one bow
    float roll;  // the bot turns away from it
};

TEST_F(GameControlsTest, TheAutopilotHoldsTheThrottleAndTurnsAwayFromLand) {
    // The wall is 70 wide. Centred on -30 it reaches from -65 to 5, so it blocks the way ahead but
    // ends close by on the right, and the bot must turn right with roll 1. Centred on 30 it is the
    // mirror image.
    const LandCase cases[] = {{-30, 1}, {30, -1}};
    GameObject* player = GameObject::create("Player vehicle");
    player->setTag("Player");
    player->setLayer(LayerMask::nameToLayer("Player"));
    for (const LandCase& c : cases) {
        SCOPED_TRACE(c.landX);
        GameObject* land = w.control("Land", Vector2(c.landX, 0), Vector2(70, 20), 0, "Terrain");
        // control() places the object on the distant UI plane. The land belongs 50 units ahead of
        // the player, who stands at the world's origin.
        land->transform()->setPosition(Vector3(c.landX, 0, 50));
        input.enableAutopilot(true, 7);
        w.frame(10);
        EXPECT_EQ(InputManager::thrust, 1);
        EXPECT_EQ(InputManager::roll, c.roll);
        // Removes this wall and switches the autopilot off, then runs a few frames, so that
        // neither land nor touches carry over into the next case.
        Object::destroy(land);
        input.enableAutopilot(false);
        w.frame(3);
    }
}

} // namespace
