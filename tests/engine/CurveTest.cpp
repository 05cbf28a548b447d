// Curves: evaluation between, on and beyond keys, and their content binding.
#include <gtest/gtest.h>

#include "engine/Content.h"
#include "platform/curve.h"
#include "platform/fields.h"
#include "support/TestWorld.h"

using namespace iw;
using iw::test::LogCapture;
using iw::test::TestWorld;

namespace {
/// The blast light of a nuclear strike: its power over the blast's life.
class BlastLight : public Component {
public:
    float LightPower = 64;
    Curve LightPower_curve;
    Curve LightRadius_curve = Curve::linear(0, 0, 1, 1);
    // The names given here are the JSON keys that bindFields reads and dumpFields writes, so
    // renaming one changes the content format.
    void visitFields(FieldVisitor& v) override {
        v.field("LightPower", LightPower);
        v.field("LightPower_curve", LightPower_curve);
        v.field("LightRadius_curve", LightRadius_curve);
    }
};
} // namespace

TEST(CurveTest, EvaluatesBetweenOnAndBeyondItsKeys) {
    using K = Curve::Key;
    const Curve flash({{0, 0}, {0.05f, 1}, {1, 0}});
    const Curve eased({K{0, 0, 0, 0, true}, K{1, 1, 0, 0, true}}); // flat tangents: ease in and out
    // The tangents are the slope leaving the first key and the slope reaching the second. At 0.25
    // the cubic gives 0.15625 from the values plus 2 * 0.140625 - 2 * 0.046875 from the slopes,
    // 0.34375 in all.
    const Curve steep({K{0, 0, 0, 2, true}, K{1, 1, 2, 0, true}});
    // Two keys share the time 0.5. Just before it the curve still holds 1, and from 0.5 on the
    // later key's 3 applies.
    const Curve step({{0, 1}, {0.5f, 1}, {0.5f, 3}, {1, 3}});
    const Curve unsorted({{1, 10}, {0, 0}});
    struct Case {
        const char* what;
        // A reference is enough even for the curve built inside the table: brace initialisation
        // extends that temporary's life to that of the array.
        const Curve& curve;
        float time;
        float expected;
    };
    const Curve empty, single = Curve::constant(7);
    const Case cases[] = {
        {"on the first key", flash, 0, 0},
        {"rising to the peak", flash, 0.025f, 0.5f},
        {"on the peak", flash, 0.05f, 1},
        {"falling after the peak", flash, 0.525f, 0.5f},
        {"on the last key", flash, 1, 0},
        {"before the first key", flash, -3, 0},
        {"after the last key", Curve::linear(0, 2, 1, 5), 9, 5},
        {"flat tangents, middle", eased, 0.5f, 0.5f},
        {"flat tangents, a quarter in", eased, 0.25f, 0.15625f},
        {"given tangents steepen the ends", steep, 0.25f, 0.34375f},
        {"before a step", step, 0.49f, 1},
        {"at a step", step, 0.5f, 3},
        {"keys given out of order", unsorted, 0.3f, 3},
        {"an empty curve", empty, 0.5f, 0},
        {"one key", single, -1, 7},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.curve.evaluate(c.time), c.expected, 1e-5f) << c.what;
    // The fall from 1 to 0 takes 0.95, from time 0.05 to 1, and 0.45 of it has passed at 0.5.
    EXPECT_FLOAT_EQ(flash(0.5f), 1 - 0.45f / 0.95f) << "read as a function";
}

TEST(CurveTest, KeysThatAreNotFiniteAreDroppedAndAddedKeysKeepTheOrder) {
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite time or a NaN value drops the whole key, which leaves (0, 0) and (1, 1).
    Curve c({{0, 0}, {inf, 1}, {0.5f, std::nanf("")}, {1, 1}});
    EXPECT_EQ(c.keys().size(), 2u);
    // Lands between the two keys already there. The next call adds nothing, because its time is
    // infinite.
    c.addKey(0.5f, 4);
    c.addKey(-inf, 9);
    ASSERT_EQ(c.keys().size(), 3u);
    EXPECT_EQ(c.keys()[1].time, 0.5f);
    // Halfway between (0.5, 4) and (1, 1), so (4 + 1) / 2 = 2.5.
    EXPECT_FLOAT_EQ(c.evaluate(0.75f), 2.5f);
    EXPECT_FLOAT_EQ(c.evaluate(std::nanf("")), 0) << "no time reads as the start";
}

TEST(CurveTest, ContentBindsCurvesLogsBadKeysAndDumpsThemBack) {
    TestWorld w;
    ComponentRegistry::add<BlastLight>("CurveTestBlastLight");
    GameObject* go = GameObject::create("Blast");
    auto* light = go->addComponent<BlastLight>();
    LogCapture log;
    // The power keys are out of order, and the one with four numbers carries tangents. The radius
    // list mixes two good keys with a string, a key of one number and a value too large for a
    // float.
    const nlohmann::json node = nlohmann::json::parse(R"({
        "LightPower_curve": [[1, 0], [0, 0], [0.05, 1, 0, -2]],
        "LightRadius_curve": [[0, 1], "x", [0.5], [1, 1e300], [1, 0]]})");
    content::bindFields(*light, node, "Nukes/Blast.json: Blast/components[0]", nullptr);

    ASSERT_EQ(light->LightPower_curve.keys().size(), 3u);
    EXPECT_TRUE(light->LightPower_curve.keys()[1].hasTangents);
    EXPECT_FLOAT_EQ(light->LightPower_curve.evaluate(0.05f), 1);
    // What remains is (0, 1) and (1, 0), which crosses 0.5 at the middle.
    EXPECT_FLOAT_EQ(light->LightRadius_curve.evaluate(0.5f), 0.5f) << "the good keys are kept";
    EXPECT_TRUE(log.contains("Nukes/Blast.json: Blast/components[0]/LightRadius_curve: key 1: expected"));
    EXPECT_TRUE(log.contains("LightRadius_curve: key 2: expected"));
    EXPECT_TRUE(log.contains("LightRadius_curve: keys with a number out of range were dropped"));
    // Two malformed keys and one summary for the number out of range. The power curve adds no
    // line, and neither does LightPower, which the node leaves out.
    EXPECT_EQ(log.lines().size(), 3u);

    const nlohmann::json dumped = content::dumpFields(*light, go);
    // Keys come back sorted by time. Only the key that had tangents is written with four numbers,
    // so binding the dump again would not turn plain keys into tangent keys.
    EXPECT_EQ(dumped["LightPower_curve"].get<std::vector<std::vector<float>>>(),
              (std::vector<std::vector<float>>{{0, 0}, {0.05f, 1, 0, -2}, {1, 0}}));
    GameObject* copy = Object::instantiate(go, Vector3(0), Rotations::identity());
    EXPECT_EQ(copy->getComponent<BlastLight>()->LightPower_curve, light->LightPower_curve);
    EXPECT_EQ(copy->getComponent<BlastLight>()->LightRadius_curve, light->LightRadius_curve);

    LogCapture wrong;
    content::bindFields(*light, nlohmann::json::parse(R"({"LightPower_curve": 3})"), "here", nullptr);
    EXPECT_TRUE(wrong.contains("here/LightPower_curve: expected an array of keys"));
    // Still the three keys bound earlier: a refused value leaves the field as it was instead of
    // emptying it.
    EXPECT_EQ(light->LightPower_curve.keys().size(), 3u) << "a curve of the wrong type is skipped";
}
