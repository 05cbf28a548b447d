// The interface on phone screens: on each screen shape every touchable control of the HUD (in each
// view) and of every page lies on the screen, apart from the others and at least 7 % of the short
// side (about 9 mm on a phone) across.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HudWorld.h"
#include "controls/ShipCameraScript.h"
#include "data/Vehicles.h"
#include "platform/physics.h"

namespace iw::test {
namespace {

struct Box {
    std::string name;
    float x0, y0, x1, y1;
};

constexpr float kSmallest = 0.07f; // of the short side, which is the UI plane's unit height

/// The touch areas of the shown controls, in UI-plane units about the screen's centre. The look
/// pad lies behind everything on purpose and is left out.
std::vector<Box> shownControls() {
    std::vector<Box> boxes;
    for (GameObject* root : {GameObject::find("GameMenu(Clone)")})
        for (BoxCollider* c : root->getComponentsInChildren<BoxCollider>()) {
            if (c->gameObject()->name() == "Lookpad") continue;
            const Vector3 p = c->transform()->position();
            const Vector3 s = c->size() * c->transform()->lossyScale();
            boxes.push_back(
                {c->gameObject()->name(), p.x - s.x / 2, p.y - s.y / 2, p.x + s.x / 2, p.y + s.y / 2});
        }
    return boxes;
}

void expectUsable(const std::string& where, float aspect) {
    std::vector<Box> boxes = shownControls();
    ASSERT_GE(boxes.size(), 2u) << where;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        EXPECT_GE(b.x0, -aspect / 2) << where << ": " << b.name << " runs off the left";
        EXPECT_LE(b.x1, aspect / 2) << where << ": " << b.name << " runs off the right";
        EXPECT_GE(b.y0, -0.5f) << where << ": " << b.name << " runs off the bottom";
        EXPECT_LE(b.y1, 0.5f) << where << ": " << b.name << " runs off the top";
        EXPECT_GE(std::min(b.x1 - b.x0, b.y1 - b.y0), kSmallest)
            << where << ": " << b.name << " is too small";
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& o = boxes[j];
            const bool apart = b.x1 <= o.x0 || o.x1 <= b.x0 || b.y1 <= o.y0 || o.y1 <= b.y0;
            EXPECT_TRUE(apart) << where << ": " << b.name << " overlaps " << o.name;
        }
    }
}

class Layout : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(Layout, EveryControlIsOnScreenApartAndLargeEnough) {
    const auto [width, height] = GetParam();
    HudWorld w(GameManager::GameType::FREE);
    Screen::setSize(width, height);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    Vehicle* v = Vehicles::instance().getByIndex(0);
    for (Vehicle::Weapon* weapon : {&v->gun, &v->rocket, &v->torpedo, &v->selfGuidedTorpedo}) {
        weapon->setEnabled(true);
        weapon->setCount(10);
    }
    GameObject* cameraObject = GameObject::create("MainCamera");
    cameraObject->addComponent<Camera>();
    cameraObject->addComponent<ShipCameraScript>();
    w.loadInterface();
    w.step(2);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    expectUsable(size + " HUD", aspect);
    ASSERT_TRUE(w.tap("ZoomButton"));
    expectUsable(size + " zoom view", aspect);
    ASSERT_TRUE(w.tap("ZoomButton"));
    ASSERT_TRUE(w.tap("UnderWaterButton"));
    expectUsable(size + " underwater view", aspect);
    ASSERT_TRUE(w.tap("PauseButton"));
    expectUsable(size + " pause page", aspect);
    w.menu->pages.pauseMenu->setActive(false);
    for (Ref<GameObject>* page :
         {&w.menu->pages.deathMenu, &w.menu->pages.winMenu, &w.menu->pages.gameFinishedMenu}) {
        (*page)->setActive(true);
        expectUsable(size + " " + (*page)->name(), aspect);
        (*page)->setActive(false);
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneScreens, Layout,
                         testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{2400, 1080},
                                         std::pair{1024, 768}));

} // namespace
} // namespace iw::test
