// What the interface shows: anchors, the texts and images an enabled camera sees, and the GUI
// pass's tinted pictures and anchored labels.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/input.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "support/TestWorld.h"

using namespace iw;
using iw::test::TestWorld;

namespace {
constexpr int kUiLayer = 5;
// With a view one unit high, one world unit covers 720 pixels, which is the factor behind the
// pixel numbers expected below.
constexpr int kWidth = 1280, kHeight = 720;

// Compares each axis by itself. The default tolerance is half a pixel, so callers working in world
// units pass a smaller one.
void expectNear(const Vector2& a, const Vector2& b, float eps = 0.5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

/// A UI camera: orthographic, one unit high, centred on (0, 0) of the plane z = 0.
class UiShownTest : public ::testing::Test {
protected:
    // The member w is built before this body runs, so the test world already exists when the
    // camera object is created.
    UiShownTest() {
        Screen::setSize(kWidth, kHeight);
        GameObject* go = GameObject::create("UICamera");
        // The camera looks along +z: things on the plane z = 0 are in front of it, and something
        // at z = -20 is behind it.
        go->transform()->setPosition(Vector3(0, 0, -10));
        camera = go->addComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 0.5f;
        // The mask holds one bit per layer, so this camera sees layer 5 and nothing else.
        camera->cullingMask = 1 << kUiLayer;
    }
    // Creates a text that the camera would show when it lies in view on the default layer. The
    // component is returned so that a test can then spoil one property at a time.
    Text* text(const std::string& name, const std::string& content, const Vector3& at, int layer = kUiLayer) {
        GameObject* go = GameObject::create(name);
        go->setLayer(layer);
        go->transform()->setPosition(at);
        auto* t = go->addComponent<Text>();
        t->text = content;
        return t;
    }
    TestWorld w;
    Camera* camera = nullptr;
};

/// Draws the hit flash the way the HUD does: tint, full-screen picture, tint back to white.
class Flash : public Component {
public:
    // Borrowed: the test that sets it keeps the sprite alive while frames are drawn.
    const Sprite* texture = nullptr;
    Color tint{0.8f, 0, 0, 0.4f};
    // When false, the tint is still set as the label is drawn, which lets a test see how it
    // carries over.
    bool resetTint = true;
    void onGUI() override {
        GUI::setColor(tint);
        GUI::drawTextureFullScreen(texture);
        if (resetTint) GUI::setColor(Color::white());
        GUI::label(Vector2(kWidth - 10, 10), "<Color=Red>3</Color> kills", Color::white(),
                   UI::Anchor::UpperRight);
    }
};
} // namespace

TEST(UiAnchorTest, TheAnchorPointSitsAtThePosition) {
    // Width and height differ, so swapped axes would show. With y pointing up, an upper-left
    // anchor at the origin puts the centre half a width to the right and half a height down, at
    // (2, -1).
    const Vector2 size(4, 2);
    const std::pair<UI::Anchor, Vector2> cases[] = {
        {UI::Anchor::UpperLeft, {2, -1}},   {UI::Anchor::UpperCenter, {0, -1}},
        {UI::Anchor::UpperRight, {-2, -1}}, {UI::Anchor::MiddleLeft, {2, 0}},
        {UI::Anchor::MiddleCenter, {0, 0}}, {UI::Anchor::MiddleRight, {-2, 0}},
        {UI::Anchor::LowerLeft, {2, 1}},    {UI::Anchor::LowerCenter, {0, 1}},
        {UI::Anchor::LowerRight, {-2, 1}},
    };
    for (const auto& [anchor, centre] : cases) {
        // Failures are reported from inside expectNear, so the trace is what tells which anchor
        // was being checked.
        SCOPED_TRACE(static_cast<int>(anchor));
        expectNear(UI::centerFromAnchor(anchor, size), centre, 1e-6f);
    }
}

TEST_F(UiShownTest, OnlyWhatAnEnabledCameraSeesIsShown) {
    // Each text after this one fails for a reason of its own. The view reaches about 0.89 units to
    // either side, so x = 5 is outside it, and a text made only of markup counts as empty.
    Text* shown = text("Earnings", "<Color=Green>Earnings: 0$</Color>", Vector3(0, 0, 0));
    text("Off screen", "far right", Vector3(5, 0, 0));
    text("Other layer", "world label", Vector3(0, 0, 0), 0);
    text("Behind", "behind the camera", Vector3(0, 0, -20));
    text("Empty", "<Color=Red></Color>", Vector3(0, 0, 0));
    text("Clear", "invisible", Vector3(0, 0, 0))->color = Color::clear();
    text("Disabled", "disabled", Vector3(0, 0, 0))->setEnabled(false);
    text("Inactive", "inactive", Vector3(0, 0, 0))->gameObject()->setActive(false);

    // A picture pinned by its top left corner to the screen's top left corner.
    GameObject* corner = GameObject::create("Corner");
    corner->setLayer(kUiLayer);
    const float aspect = static_cast<float>(kWidth) / kHeight;
    // The view is 1280 / 720, about 1.78 units wide and centred on 0, so its top left corner is at
    // about (-0.89, 0.5).
    corner->transform()->setPosition(Vector3(-aspect / 2, 0.5f, 0));
    auto* image = corner->addComponent<Image>();
    image->size = Vector2(0.2f, 0.1f);
    image->anchor = UI::Anchor::UpperLeft;
    auto* emptyBar = GameObject::create("Bar")->addComponent<Image>();
    emptyBar->gameObject()->setLayer(kUiLayer);
    emptyBar->fillMethod = Image::FillMethod::Horizontal;
    emptyBar->fillAmount = 0;

    // The whole list is compared, so a single hidden text slipping through fails here, and the
    // colour markup must be gone from the result.
    EXPECT_EQ(UI::shownTexts(), (std::vector<std::string>{"Earnings: 0$"}));
    EXPECT_TRUE(UI::isShown(shown));
    EXPECT_TRUE(UI::isShown(image));
    EXPECT_FALSE(UI::isShown(emptyBar)) << "an empty fill shows nothing";
    std::vector<UI::Element> all = UI::shownElements();
    auto it = std::find_if(all.begin(), all.end(),
                           [&](const UI::Element& e) { return e.component.get() == image; });
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->camera.get(), camera);
    // Screen coordinates have their origin at the bottom left. The 0.2 by 0.1 picture covers 144
    // by 72 pixels and hangs from the top edge, so its lower side is at 720 - 72 = 648.
    expectNear(it->screenMin, Vector2(0, kHeight - 72));
    expectNear(it->screenMax, Vector2(144, kHeight));

    // Anchored texts extend from their position: a lower-left anchor puts the text above and right.
    shown->anchor = UI::Anchor::LowerLeft;
    // The list is a snapshot taken before the anchor changed, and assigning a new one invalidates
    // the old iterator, so the element is looked up again.
    all = UI::shownElements();
    it = std::find_if(all.begin(), all.end(),
                      [&](const UI::Element& e) { return e.component.get() == shown; });
    ASSERT_NE(it, all.end());
    // The text stands at the world origin, which is the middle of the screen, (640, 360).
    expectNear(it->screenMin, Vector2(kWidth / 2, kHeight / 2));
    EXPECT_NEAR(it->screenMax.y - it->screenMin.y, shown->fontSize * kHeight, 0.5f);

    // Gone, hidden or without a camera: nothing.
    Object::destroy(image->gameObject());
    w.frame();
    EXPECT_FALSE(UI::isShown(image));
    // The first text is still enabled and in view, so an empty list can only come from the camera
    // being off.
    camera->setEnabled(false);
    EXPECT_TRUE(UI::shownElements().empty());
}

TEST_F(UiShownTest, TheGuiPassDrawsTintedPicturesAndAnchoredLabels) {
    auto sprite = std::make_unique<Sprite>();
    sprite->path = "Test/Flash";
    sprite->width = sprite->height = 2;
    // Two by two pixels of four bytes each make 16 bytes, all at full value.
    sprite->pixels.assign(16, 255);
    auto* flash = GameObject::create("Flash")->addComponent<Flash>();
    flash->texture = sprite.get();
    w.frame();

    const std::vector<GUI::Command>& drawn = GUI::frameCommands();
    // Checked with ASSERT because the lines below index both commands. Their order is the order of
    // the calls in onGUI.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].kind, GUI::Command::Kind::Texture);
    EXPECT_EQ(drawn[0].texture, sprite.get());
    EXPECT_EQ(drawn[0].color, flash->tint);
    expectNear(drawn[0].position, Vector2(0, 0));
    expectNear(drawn[0].size, Vector2(kWidth, kHeight));
    EXPECT_EQ(drawn[1].kind, GUI::Command::Kind::Label);
    EXPECT_EQ(drawn[1].color, Color::white()) << "the tint was reset before the label";
    EXPECT_EQ(drawn[1].anchor, UI::Anchor::UpperRight);
    // The command keeps the markup in its text, so it is stripped here before comparing.
    EXPECT_EQ(stripColorMarkup(drawn[1].text), "3 kills");

    // A tint left set tints the label, and ends with the frame.
    flash->resetTint = false;
    w.frame();
    // The label itself asks for white, so the colour seen here comes from the tint alone.
    EXPECT_EQ(GUI::frameCommands()[1].color, flash->tint);
    flash->setEnabled(false);
    w.frame();
    // The last onGUI left the tint set and the disabled component no longer runs, so the return to
    // white has to come from the frame itself.
    EXPECT_EQ(GUI::color(), Color::white());
    EXPECT_TRUE(GUI::frameCommands().empty());
}
