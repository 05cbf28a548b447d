// The small widgets every screen uses: the counting number, the progress bar's shapes, the fading
// hint and the swinging icon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/IconAnimationScript.h"
#include "hud/NumberTextChangeScript.h"
#include "hud/ProgressBarScript.h"
#include "hud/TextColorChangeScript.h"
#include "hud/register_hud_types.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/TestWorld.h"

namespace iw::test {
namespace {

// The test framework builds a new fixture for each test, so no widget carries over. The world is a
// member and therefore exists before SetUp registers the component types.
class Widgets : public testing::Test {
protected:
    void SetUp() override {
        registerRenderTypes();
        registerHudTypes();
    }
    NumberTextChangeScript* counter(GameObject* parent = nullptr) {
        GameObject* o = GameObject::create("Counter");
        if (parent) o->transform()->setParent(parent->transform());
        // The Text comes first so that the counter finds it on its own object; the tests read
        // "00.0" before any frame has run.
        o->addComponent<Text>();
        return o->addComponent<NumberTextChangeScript>();
    }
    static std::string shown(NumberTextChangeScript* c) { return c->getComponent<Text>()->text; }

    TestWorld w;
};

TEST_F(Widgets, CounterShowsNearTargetsAtOnceAndCountsFarOnesStepByStep) {
    NumberTextChangeScript* c = counter();
    EXPECT_EQ(shown(c), "00.0");
    // A gap of 2 is shown without counting, upwards here and downwards in the next call. The gap
    // of 3 after that is already counted.
    c->set(2);
    EXPECT_EQ(shown(c), "02.0");
    c->set(0.0f);
    EXPECT_EQ(shown(c), "00.0");
    c->set(3);
    // The first step shows at once, each further one 0.1 s of game time later.
    std::vector<std::string> seen{shown(c)};
    // Only changes are recorded, so the list does not depend on the frame in which a step falls.
    // The 20 frames have to cover two steps, 0.2 s of game time.
    for (int i = 0; i < 20; ++i) {
        w.frame();
        if (shown(c) != seen.back()) seen.push_back(shown(c));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"01.0", "02.0", "03.0"}));

    c->unitText = "$";
    c->format = "#0";
    // This skips the counting altogether. The format "#0" drops the decimals of 123.46 and the
    // unit is put behind the number.
    c->forceSetText(123.46f);
    EXPECT_EQ(shown(c), "123$");
}

TEST_F(Widgets, CounterWithAStartValueCountsOnlyTheLastUnits) {
    NumberTextChangeScript* c = counter();
    c->startValue = 10;
    c->format = "#0";
    c->set(500);
    // Counting starts 10 below the target, at 490, and the first step shows at once as 491. The
    // nine steps left take about 0.9 s, well within the 2 s that follow.
    EXPECT_EQ(shown(c), "491");
    w.seconds(2);
    EXPECT_EQ(shown(c), "500");
    EXPECT_EQ(c->currentValue, 500);
}

TEST_F(Widgets, CounterUnderAnInactiveParentOnlyTakesTheTarget) {
    GameObject* page = GameObject::create("Page");
    NumberTextChangeScript* c = counter(page);
    // The counter is built while its parent is active and hidden only afterwards. The new target
    // is stored in value, but neither currentValue nor the text moves.
    page->setActive(false);
    c->set(50);
    w.seconds(1);
    EXPECT_EQ(c->value, 50);
    EXPECT_EQ(c->currentValue, 0);
    EXPECT_EQ(shown(c), "00.0");
}

ProgressBarScript* bar(ProgressBarScript::ProgressType type, bool reverse = false, int items = 0) {
    GameObject* o = GameObject::create("Bar");
    // The bar is set up while inactive, so that on activation the script finds its type, direction
    // and icons ready. The position (2, 3) and the width 4 given here are the full bar that the
    // tests calculate from.
    o->setActive(false);
    o->transform()->setLocalPosition(Vector3(2, 3, 0));
    o->transform()->setLocalScale(Vector3(4, 1, 1));
    for (int i = 0; i < items; ++i)
        GameObject::create("ProgressIcon")->transform()->setParent(o->transform());
    auto* b = o->addComponent<ProgressBarScript>();
    b->progressType = type;
    b->reverseProgress = reverse;
    o->setActive(true);
    return b;
}

TEST_F(Widgets, LineBarShrinksTowardsItsLeftEnd) {
    ProgressBarScript* b = bar(ProgressBarScript::ProgressType::LineX);
    b->extrimSet(0);
    // The left end lies at 2 - 4/2 = 0 and must stay there. An empty bar therefore has its centre
    // at 0, and a full one has it back at 2.
    EXPECT_FLOAT_EQ(b->transform()->localScale().x, 0);
    EXPECT_FLOAT_EQ(b->transform()->localPosition().x, 0); // half of the full width 4 to the left
    b->extrimSet(100);
    EXPECT_FLOAT_EQ(b->transform()->localScale().x, 4);
    EXPECT_FLOAT_EQ(b->transform()->localPosition().x, 2);
    EXPECT_FLOAT_EQ(b->transform()->localPosition().y, 3);
    // extrimSet takes the percentage as it is, without a clamp: 150 % of the width 4 is 6.
    b->extrimSet(150);
    EXPECT_FLOAT_EQ(b->transform()->localScale().x, 6);

    // setProgressStatus clamps and eases: half the gap per frame, then it snaps.
    b->extrimSet(0);
    b->setProgressStatus(150);
    EXPECT_EQ(b->percent, 100);
    w.frame();
    EXPECT_FLOAT_EQ(b->currentPercent, 50);
    // Halving alone would leave a gap of 100/2^11, about 0.05, after these eleven frames. The
    // exact 100 comes from the snap, which also clears isLerp.
    w.frame(10);
    EXPECT_EQ(b->currentPercent, 100);
    EXPECT_FALSE(b->isLerp);
    // The second argument is the amount that counts as full, so 30 of 60 gives 50 %.
    b->setProgressStatus(30, 60);
    EXPECT_EQ(b->percent, 50);
}

TEST_F(Widgets, ItemsBarShowsItemsBelowItsShare) {
    struct Case {
        bool reverse;
        std::vector<bool> shown;
    };
    for (const Case& c :
         {Case{false, {true, true, true, false, false}}, Case{true, {false, false, false, true, true}}}) {
        ProgressBarScript* b = bar(ProgressBarScript::ProgressType::Items, c.reverse, 5);
        ASSERT_EQ(b->children.size(), 5u);
        // Five items begin at 0, 20, 40, 60 and 80 %. At 50 % the first three lie below the share
        // and are shown; the reversed bar shows exactly the other two.
        b->extrimSet(50);
        std::vector<bool> shown;
        for (auto& item : b->children)
            shown.push_back(item->gameObject()->activeSelf());
        EXPECT_EQ(shown, c.shown) << "reverse " << c.reverse;
    }
}

TEST_F(Widgets, AngleBarTurnsThroughHalfACircle) {
    ProgressBarScript* b = bar(ProgressBarScript::ProgressType::Angle);
    b->extrimSet(50);
    EXPECT_NEAR(b->transform()->eulerAngles().z, 90, 0.01);
    b->changeAngleToRight = true;
    b->extrimSet(25);
    // A quarter of the half circle is 45 degrees. Turned to the right it is -45, which reads back
    // as 315 because Euler angles are reported from 0 to 360.
    EXPECT_NEAR(b->transform()->eulerAngles().z, 315, 0.01);
}

TEST_F(Widgets, FadingHintSwitchesOffAndASecondHintKeepsTheRunningText) {
    GameObject* o = GameObject::create("Hint");
    o->setActive(false);
    auto* text = o->addComponent<Text>();
    auto* hint = o->addComponent<TextColorChangeScript>();
    hint->changeSpeed = 1;
    hint->setHint("No Money!", Color::red());
    EXPECT_TRUE(o->activeSelf());
    EXPECT_EQ(text->text, "No Money!");
    w.seconds(0.5);
    // A hint given during the fade does not replace the text but sets the alpha back to 1. At a
    // speed of 1 per second the old text then needs another full second to vanish, and only after
    // that is a new text accepted.
    hint->setHint("Bought");
    EXPECT_EQ(text->text, "No Money!");
    EXPECT_FLOAT_EQ(hint->textColor.a, 1);
    w.seconds(1.1);
    EXPECT_FALSE(o->activeSelf());
    hint->setHint("Bought");
    EXPECT_EQ(text->text, "Bought");
}

TEST_F(Widgets, IconSwingsBackAndForthSmallerEachTime) {
    GameObject* o = GameObject::create("Icon");
    auto* icon = o->addComponent<IconAnimationScript>();
    w.frame();
    EXPECT_FALSE(icon->swinging());
    w.seconds(1.0);
    EXPECT_TRUE(icon->swinging());
    EXPECT_EQ(icon->rotationTarget.z, -45);
    std::vector<float> targets{-45};
    // The limit of 4000 frames ends the loop even if the swing never dies down; the check of
    // swinging() below would then fail.
    for (int i = 0; i < 4000 && icon->swinging(); ++i) {
        w.frame();
        if (icon->rotationTarget.z != targets.back()) targets.push_back(icon->rotationTarget.z);
    }
    ASSERT_GE(targets.size(), 3u);
    // Each swing goes to the other side with nine tenths of the last angle: -45, then 40.5, then
    // -36.45. The final target is 0, which brings the icon to rest upright.
    EXPECT_FLOAT_EQ(targets[1], 40.5f);
    EXPECT_FLOAT_EQ(targets[2], -36.45f);
    EXPECT_EQ(targets.back(), 0);
    EXPECT_FALSE(icon->swinging());
    // At rest the next swing is already scheduled, so the icon starts again by itself.
    EXPECT_TRUE(icon->isInvoking("animate"));
}

} // namespace
} // namespace iw::test
