// The autopilot fights through the HUD as a player would: it turns the view onto the nearest enemy
// with the look pad and taps the fire buttons that are shown and have ammunition.
#include <gtest/gtest.h>

#include "HudWorld.h"
#include "controls/Autopilot.h"
#include "controls/ShipCameraScript.h"
#include "data/Vehicles.h"

namespace iw::test {
namespace {

class AutopilotFight : public testing::Test {
protected:
    void SetUp() override {
        Vehicle* v = Vehicles::instance().getByIndex(0);
        v->gun.setEnabled(true);
        v->gun.setCount(50);
        v->rocket.setEnabled(false);
        v->torpedo.setEnabled(true);
        v->torpedo.setCount(0);
        // The camera turns about a pivot on the vehicle, as the vehicle's view set-up makes it.
        GameObject* pivot = GameObject::create("Pivot");
        pivot->transform()->setParent(w.player->transform());
        GameObject* mount = GameObject::create("Mount");
        mount->transform()->setParent(pivot->transform());
        mount->transform()->setLocalPosition(Vector3(0, 10, -30));
        GameObject* cameraObject = GameObject::create("MainCamera");
        cameraObject->setTag("MainCamera");
        cameraObject->addComponent<Camera>();
        camera = cameraObject->addComponent<ShipCameraScript>();
        camera->setup(mount->transform(), mount->transform(), mount->transform(), 0.1f);
        w.loadInterface();
        w.step();
    }
    void play(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 40); ++i) {
            bot.update(static_cast<float>(TestWorld::kFrame), w.touches);
            w.step();
        }
    }
    float aimError(const Transform* target) const {
        const Transform* eye = camera->transform();
        Vector3 f = eye->forward(), to = target->position() - eye->position();
        return std::abs(Vectors::signedAngle(Vector3(f.x, 0, f.z), Vector3(to.x, 0, to.z), Vec3::up));
    }
    HudWorld w{GameManager::GameType::BATTLE};
    Autopilot bot{3};
    ShipCameraScript* camera = nullptr;
};

TEST_F(AutopilotFight, TurnsTheViewOntoTheEnemyAndTapsTheLoadedWeapons) {
    GameObject* enemy = HudWorld::sideObject("Enemy", Vector3(400, 0, 250));
    play(6);
    EXPECT_EQ(bot.target(), enemy->transform());
    EXPECT_LT(aimError(enemy->transform()), 6.0f);
    EXPECT_GT(bot.taps("Shoot_Gun"), 3);
    // An empty counter and a weapon not bought are not pressed.
    EXPECT_EQ(bot.taps("Release_Torpedo"), 0);
    EXPECT_EQ(bot.taps("Release_Rocket"), 0);
}

TEST_F(AutopilotFight, OutOfReachThereIsNothingToFight) {
    HudWorld::sideObject("Enemy", Vector3(0, 0, 3000));
    play(3);
    EXPECT_EQ(bot.target(), nullptr);
    EXPECT_EQ(bot.taps("Shoot_Gun"), 0);
}

} // namespace
} // namespace iw::test
