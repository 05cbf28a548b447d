// Rendering and interface state without a window: camera conversions, clip events, colour
// mark-up, sliders and the input field's character limit.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/TestWorld.h"

namespace iw {
namespace {

constexpr float kTolerance = 1e-3f;

void expectNear(const Vector3& a, const Vector3& b, float tolerance = kTolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class RenderStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerRenderTypes();
        // The expected numbers below rest on this size: the centre is (640, 360) and the width is
        // 1280/720 of the height. It is set again for each test because one of them resizes the
        // screen.
        Screen::setSize(1280, 720);
    }
    Camera* makeCamera(const Vector3& position, const Quaternion& rotation) {
        GameObject* go = GameObject::create("MainCamera");
        go->setTag("MainCamera");
        go->transform()->setPositionAndRotation(position, rotation);
        return go->addComponent<Camera>();
    }
    test::TestWorld w;
};

TEST_F(RenderStateTest, PerspectiveCameraMapsTheViewCentreAndRoundTrips) {
    Camera* cam = makeCamera({10, 5, -20}, Rotations::euler(0, 90, 0)); // looking along +x
    Vector3 ahead = cam->worldToScreenPoint({40, 5, -20});
    // The target is 30 units straight ahead, so it lands on the centre and z carries its distance
    // from the camera.
    expectNear(ahead, {640, 360, 30});
    // Right of the camera (world −z when facing +x) lands right of the centre; up lands above.
    EXPECT_GT(cam->worldToScreenPoint({40, 5, -25}).x, 640);
    EXPECT_GT(cam->worldToScreenPoint({40, 8, -20}).y, 360);
    for (Vector3 p : {Vector3(31, 2, -14), Vector3(100, 40, 10), Vector3(12, 5.5f, -20.2f)}) {
        Vector3 screen = cam->worldToScreenPoint(p);
        // The depth in screen.z is what makes the way back unique. The tolerance is wider because
        // rounding grows with distance, and one point lies 90 units ahead.
        expectNear(cam->screenToWorldPoint(screen), p, 1e-2f);
        Ray ray = cam->screenPointToRay({screen.x, screen.y});
        // Measured from the ray's own origin, so the check holds wherever along the line of sight
        // the ray starts.
        Vector3 toPoint = glm::normalize(p - ray.origin);
        expectNear(ray.direction, toPoint);
    }
}

TEST_F(RenderStateTest, UiCameraSpansOneUnitOfHeightCentredOnZero) {
    Camera* ui = makeCamera({0, 0, -10}, Rotations::identity());
    // makeCamera tags its object as the main camera, which this one should not be.
    ui->gameObject()->setTag("Untagged");
    ui->orthographic = true;
    // This is half the visible height: 0.5 spans -0.5 to 0.5.
    ui->orthographicSize = 0.5f;
    expectNear(ui->screenToWorldPoint({0, 0, 10}), {-1280.0f / 720.0f / 2, -0.5f, 0});
    expectNear(ui->screenToWorldPoint({1280, 720, 10}), {1280.0f / 720.0f / 2, 0.5f, 0});
    // A quarter unit up is a quarter of the screen height above the centre: 360 + 0.25 * 720 =
    // 540.
    expectNear(ui->worldToScreenPoint({0, 0.25f, 0}), {640, 540, 10});
    Ray ray = ui->screenPointToRay({320, 180});
    // Orthographic rays are parallel, so the pixel moves the origin and not the direction: 180 /
    // 720 - 0.5 = -0.25.
    expectNear(ray.direction, {0, 0, 1});
    EXPECT_NEAR(ray.origin.y, -0.25f, kTolerance);
    // A resized window changes the width the plane spans, never its height.
    Screen::setSize(720, 720);
    expectNear(ui->screenToWorldPoint({720, 720, 10}), {0.5f, 0.5f, 0});
}

TEST_F(RenderStateTest, MainCameraIsTheEnabledOneTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* cam = makeCamera({0, 0, 0}, Rotations::identity());
    EXPECT_EQ(Camera::main(), cam);
    cam->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    cam->setEnabled(true);
    // No frame runs between this and the next lookup, so the camera must drop out at once.
    Object::destroyImmediate(cam->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
}

/// Records the messages an animation sends to its object.
class EventLog : public Component {
public:
    std::vector<std::string> calls;
    void first() { calls.push_back("first"); }
    void last() { calls.push_back("last"); }
    // Restarts the clip from inside one of its own events, while the animator is still stepping
    // through that clip.
    void again() {
        calls.push_back("again");
        getComponent<Animator>()->play("intro");
    }
};

class AnimatorTest : public RenderStateTest {
protected:
    void SetUp() override {
        RenderStateTest::SetUp();
        // Clip events name their methods by string, so each name is registered here before a clip
        // can call it.
        ComponentRegistry::add<EventLog>("RenderStateTest_EventLog")
            .method("first", &EventLog::first)
            .method("last", &EventLog::last)
            .method("again", &EventLog::again);
        GameObject* go = GameObject::create("Intro");
        log = go->addComponent<EventLog>();
        animator = go->addComponent<Animator>();
        Animator::Clip intro;
        intro.name = "intro";
        intro.length = 1;
        // Listed out of time order, though "first" must still be called first. The event at 1.0
        // sits exactly on the clip's end and must not be lost there.
        intro.events = {{1.0f, "last"}, {0.5f, "first"}};
        // The two keys span the one-second clip, so the height is ten times the clip time: 4.5 at
        // 0.45 s.
        intro.positionKeys = {{0, 0, 0}, {0, 10, 0}};
        animator->clips.push_back(intro);
        // The tests do not call play to start; the default clip begins by itself.
        animator->defaultClip = "intro";
    }
    EventLog* log = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, EventsFireOnceAtTheirTimesAndTheClipEnds) {
    w.seconds(0.45);
    EXPECT_TRUE(log->calls.empty());
    // A tolerance of 0.3 in height is 0.03 s of play, which leaves room for stepping in whole
    // frames.
    EXPECT_NEAR(animator->transform()->localPosition().y, 4.5f, 0.3f);
    w.seconds(0.1);
    EXPECT_EQ(log->calls, std::vector<std::string>{"first"});
    // This runs to 1.55 s, well past the end, to show that no event repeats and that the object
    // stays at the last key.
    w.seconds(1.0);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"first", "last"}));
    EXPECT_FALSE(animator->isPlaying());
    EXPECT_FLOAT_EQ(animator->transform()->localPosition().y, 10);
}

TEST_F(AnimatorTest, LoopingClipRepeatsItsEventsAndSpeedScalesTime) {
    animator->clips[0].loop = true;
    animator->speed = 2;
    // The extra 0.05 s carries play to about 2.1 s of clip time, past the second "last" but short
    // of a third "first" at 2.5.
    w.seconds(1.05); // two passes at double speed
    EXPECT_EQ(log->calls, (std::vector<std::string>{"first", "last", "first", "last"}));
    EXPECT_TRUE(animator->isPlaying());
}

TEST_F(AnimatorTest, AnEventThatRestartsTheClipStopsTheOldPass) {
    animator->clips[0].events = {{0.5f, "again"}, {0.6f, "last"}};
    animator->speed = 30; // one frame passes both event times
    w.frame();
    // The restart abandons the old pass, so "last" is not called although the same frame spans its
    // time.
    EXPECT_EQ(log->calls, std::vector<std::string>{"again"});
    // An unknown name is refused and leaves the current clip as it was.
    EXPECT_FALSE(animator->play("missing"));
    EXPECT_EQ(animator->currentClip(), "intro");
}

struct MarkupCase {
    const char* text;
    std::vector<TextRun> runs;
};

TEST(ColorMarkup, SplitsTextIntoColouredRuns) {
    const Color base = Color::white();
    Color red, green;
    // The expected colours come from the parser itself, so the table does not fix their exact
    // shades. The three checks that follow prove them distinct, without which the run comparisons
    // could pass by accident.
    red = parseColorMarkup("<color=red>x</color>", base)[0].color;
    green = parseColorMarkup("<Color=Green>x</Color>", base)[0].color;
    EXPECT_NE(red, base);
    EXPECT_NE(green, base);
    EXPECT_NE(red, green);
    // Closing a tag returns to the enclosing colour, so "c" is red again after the green "b". An
    // unknown colour or other tag stays as plain text, while a stray close is dropped. Empty runs
    // vanish and neighbours of equal colour merge, which is why "x" and a white "y" become one
    // run.
    const MarkupCase cases[] = {
        {"plain", {{"plain", base}}},
        {"", {}},
        {"No <Color=Red>Money</Color>!", {{"No ", base}, {"Money", red}, {"!", base}}},
        {"<COLOR=GREEN>TEAM</COLOR>", {{"TEAM", green}}},
        {"<Color=Red>a<Color=Green>b</Color>c</Color>d", {{"a", red}, {"b", green}, {"c", red}, {"d", base}}},
        {"<Color=#00FF0080>half</Color>", {{"half", Color(0, 1, 0, 128.0f / 255)}}},
        {"<Color=Red>open to the end", {{"open to the end", red}}},
        {"a <b>bold</b> <Color=Nope>x", {{"a <b>bold</b> <Color=Nope>x", base}}},
        {"stray</Color> close", {{"stray close", base}}},
        {"<Color=Red></Color>x<Color=White>y</Color>", {{"xy", base}}},
    };
    for (const MarkupCase& c : cases) {
        std::vector<TextRun> runs = parseColorMarkup(c.text, base);
        // Stops the test on a wrong count, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << c.text;
            EXPECT_EQ(runs[i].color, c.runs[i].color) << c.text;
        }
    }
    EXPECT_EQ(stripColorMarkup("No <Color=Red>Ammo</Color>!"), "No Ammo!");
}

TEST_F(RenderStateTest, SliderClampsItsValueAndDrivesTheFill) {
    GameObject* go = GameObject::create("Health");
    Image* fill = go->addComponent<Image>();
    Slider* slider = go->addComponent<Slider>();
    slider->minValue = 0;
    slider->maxValue = 100;
    slider->fillRect = fill;
    // The fill is the clamped value's share of the range: 25 of 0 to 100 gives 0.25, and 250 is
    // held at 100 and gives 1. Ending on a lower value shows that a full bar can fall again.
    const std::pair<float, float> cases[] = {{50, 0.5f}, {-10, 0}, {250, 1}, {100, 1}, {25, 0.25f}};
    for (auto [value, amount] : cases) {
        slider->setValue(value);
        EXPECT_FLOAT_EQ(slider->value(), std::clamp(value, 0.0f, 100.0f));
        EXPECT_FLOAT_EQ(fill->fillAmount, amount) << value;
    }
}

TEST_F(RenderStateTest, InputFieldLimitCountsCharactersNotBytes) {
    GameObject* go = GameObject::create("Nickname");
    Text* shown = go->addComponent<Text>();
    InputField* field = go->addComponent<InputField>();
    field->textComponent = shown;
    std::vector<std::string> changes;
    field->onValueChanged = [&](const std::string& t) { changes.push_back(t); };
    field->characterLimit = 4;
    // The accented letters take two bytes in UTF-8 and the euro sign three, so "a€b€" is eight
    // bytes but four characters. A cut by bytes would shorten it or split a character.
    const std::pair<const char*, const char*> cases[] = {
        {"Captain", "Capt"}, {"Sé", "Sé"}, {"ÄÖÜßé", "ÄÖÜß"}, {"a€b€c", "a€b€"}, {"", ""},
    };
    for (auto [input, expected] : cases) {
        field->setText(input);
        EXPECT_EQ(field->text(), expected);
        EXPECT_EQ(shown->text, expected);
    }
    // One notification for each call, including the one that empties the field; each text differs
    // from the one before it.
    EXPECT_EQ(changes.size(), std::size(cases));
    // Zero means no limit, not an empty field.
    field->characterLimit = 0;
    field->setText("no limit at all");
    EXPECT_EQ(field->text(), "no limit at all");
}

TEST_F(RenderStateTest, OneInputFieldHasFocusAtATime) {
    InputField* a = GameObject::create("A")->addComponent<InputField>();
    InputField* b = GameObject::create("B")->addComponent<InputField>();
    int endEdits = 0;
    a->onEndEdit = [&](const std::string&) { ++endEdits; };
    a->activateInputField();
    // Taking the focus ends the other field's edit, which calls its onEndEdit once.
    b->activateInputField();
    EXPECT_FALSE(a->isFocused());
    EXPECT_EQ(InputField::focused(), b);
    EXPECT_EQ(endEdits, 1);
    // A field whose object is switched off must give up the focus, or typing would still have a
    // hidden target.
    b->gameObject()->setActive(false);
    EXPECT_EQ(InputField::focused(), nullptr);
}

} // namespace
} // namespace iw
