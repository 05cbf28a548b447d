// The battle HUD: the view buttons and the control groups they switch, the weapon slots, the
// earnings counter, the enemy counter, the clock, the message line, the enemy arrow and the health
// bar, in the interface the game scenes use.
#include <gtest/gtest.h>

#include "HudWorld.h"
#include "battle/BattleManager.h"
#include "controls/ShipCameraScript.h"
#include "data/PlayerModel.h"
#include "data/Vehicles.h"
#include "hud/CoinsUIScript.h"
#include "hud/GameUIController.h"
#include "hud/NumberTextChangeScript.h"
#include "hud/PlayerDamageFlashScript.h"
#include "hud/PlayerUIMessageScript.h"
#include "hud/ProgressBarScript.h"
#include "hud/UIWeaponScript.h"
#include "hud/WaypointerScript.h"
#include "platform/ui.h"

namespace iw::test {
namespace {

using GameType = GameManager::GameType;

// Fixture for tests that use the world's own player vehicle. A test that changes vehicle data or
// the enemy count calls make first, sets its values and then calls start, so that the interface
// finds them when it loads.
class Hud : public testing::Test {
protected:
    /// The world first (it brings its own store), then what the test sets in it, then the interface.
    void make(GameType type) { w = std::make_unique<HudWorld>(type); }
    // Creates the world unless make already did, then the camera, then the interface. The HUD
    // controller is looked up after one step. The assertion at the end leaves this function alone,
    // not the test that called it.
    void start(GameType type) {
        if (!w) make(type);
        GameObject* cameraObject = GameObject::create("MainCamera");
        cameraObject->addComponent<Camera>();
        camera = cameraObject->addComponent<ShipCameraScript>();
        w->loadInterface();
        w->step();
        hud = w->menuObject->getComponentInChildren<GameUIController>();
        ASSERT_NE(hud, nullptr);
    }
    static std::string text(const std::string& name) {
        GameObject* o = GameObject::find(name);
        return o && o->getComponent<Text>() ? o->getComponent<Text>()->text : "<none>";
    }
    std::unique_ptr<HudWorld> w;
    ShipCameraScript* camera = nullptr;
    GameUIController* hud = nullptr;
};

TEST_F(Hud, GoingUnderwaterOffersOnlyTheTorpedoesAndSurfacingRestoresTheFittedWeapons) {
    make(GameType::BATTLE);
    Vehicle* v = Vehicles::instance().getByIndex(0);
    // The rocket is not fitted, so it must stay hidden after surfacing. Showing every weapon again
    // would fail the later check.
    v->rocket.setEnabled(false);
    v->gun.setEnabled(true);
    v->torpedo.setEnabled(true);
    start(GameType::BATTLE);
    EXPECT_TRUE(HudWorld::shown("Shoot_Gun"));
    EXPECT_FALSE(HudWorld::shown("Release_Rocket"));
    ASSERT_TRUE(w->tap("UnderWaterButton"));
    EXPECT_TRUE(camera->isUnderwater);
    EXPECT_FALSE(HudWorld::shown("Shoot_Gun"));
    // Zooming is not offered under water, so its button goes along with the guns.
    EXPECT_FALSE(HudWorld::shown("ZoomButton"));
    EXPECT_TRUE(HudWorld::shown("Release_Torpedo"));
    EXPECT_TRUE(HudWorld::shown("UnderWaterUI"));
    EXPECT_EQ(hud->underWaterButton->sprite, hud->toUnderWaterTexture);
    ASSERT_TRUE(w->tap("UnderWaterButton"));
    EXPECT_FALSE(camera->isUnderwater);
    EXPECT_TRUE(HudWorld::shown("Shoot_Gun"));
    // Surfacing follows what is fitted: the gun returns and the rocket does not.
    EXPECT_FALSE(HudWorld::shown("Release_Rocket"));
    EXPECT_TRUE(HudWorld::shown("ZoomButton"));
    EXPECT_FALSE(HudWorld::shown("UnderWaterUI"));
    EXPECT_EQ(w->menu->currentPage(), "gameUI");
}

TEST_F(Hud, ZoomingOutAtTheWidestLeavesTheZoomView) {
    start(GameType::FREE);
    ASSERT_TRUE(w->tap("ZoomButton"));
    EXPECT_TRUE(camera->isZoomed);
    EXPECT_TRUE(HudWorld::shown("ZoomUI"));
    EXPECT_FALSE(HudWorld::shown("StandardUI"));
    ASSERT_TRUE(w->tap("ZoomIn"));
    // A smaller zoom value is a closer view, and the default is the widest.
    EXPECT_LT(camera->currentZoom, camera->defaultZoom);
    ASSERT_TRUE(w->tap("ZoomOut"));
    EXPECT_TRUE(camera->isZoomed); // one step back out
    EXPECT_EQ(camera->currentZoom, camera->defaultZoom);
    // The view is back at the default already, so this second tap on ZoomOut leaves the zoom view
    // instead of widening it.
    ASSERT_TRUE(w->tap("ZoomOut"));
    EXPECT_FALSE(camera->isZoomed);
    EXPECT_FALSE(HudWorld::shown("ZoomUI"));
    EXPECT_TRUE(HudWorld::shown("StandardUI"));
}

TEST_F(Hud, AWeaponSlotShowsItsStockAndOverlappingReloadsEachRestoreTheIcons) {
    make(GameType::BATTLE);
    Vehicle* v = Vehicles::instance().getByIndex(0);
    v->torpedo.setEnabled(true);
    v->torpedo.setCount(7);
    start(GameType::BATTLE);
    UIWeaponScript* slot = hud->torpedo.get();
    ASSERT_TRUE(slot->gameObject()->activeSelf());
    EXPECT_EQ(slot->text->getComponent<Text>()->text, "7");
    // The argument is the number used up: 7 - 2 = 5, written to the vehicle's stock as well as the
    // text.
    slot->updateCount(2);
    EXPECT_EQ(v->torpedo.count(), 5);
    EXPECT_EQ(slot->text->getComponent<Text>()->text, "5");
    hud->startCoroutine(slot->setReloading(1));
    w->stepSeconds(0.5);
    // The first reload runs from 0 to 1 and this one from 0.5 to 1.5. The check after the next
    // wait is at about 1.1, when the first has ended and the second has not.
    hud->startCoroutine(slot->setReloading(1));
    EXPECT_TRUE(slot->isLoading);
    EXPECT_TRUE(slot->reloadIcon->activeSelf());
    EXPECT_FALSE(slot->weaponIcon->activeSelf());
    w->stepSeconds(0.6);
    EXPECT_FALSE(slot->isLoading); // the first reload's end restores the icons
    EXPECT_TRUE(slot->weaponIcon->activeSelf());
    v->torpedo.setEnabled(false);
    // Asking for the slot to be shown does not override the weapon's state: a disabled weapon
    // keeps its slot hidden.
    slot->setActive(true);
    EXPECT_FALSE(slot->gameObject()->activeSelf());
}

TEST_F(Hud, EarningsPayEachDistanceUnitMoreThanTheLastAndShowTheTotal) {
    make(GameType::FREE);
    Vehicle* v = Vehicles::instance().getByIndex(0);
    // The reward is set before start, so the earnings counter begins with a rate of 10.
    v->pastDistanceReward = 10;
    start(GameType::FREE);
    ASSERT_TRUE(CoinsUIScript::instance);
    EXPECT_EQ(text("Earnings"), "Earnings: 0$");
    PlayerModel& profile = PlayerModel::instance();
    const int coins = profile.coins();
    // Five and a half units are added at once, but they are paid out one whole unit at a time over
    // the following steps.
    profile.setDistance(profile.distance() + 5.5f);
    std::vector<int> paid;
    int last = coins;
    for (int i = 0; i < 5; ++i) {
        w->stepSeconds(0.5);
        // Each entry is the gain in one half second, so the list shows single payments and not a
        // running total.
        paid.push_back(profile.coins() - last);
        last = profile.coins();
    }
    EXPECT_EQ(paid, (std::vector<int>{10, 20, 31, 43, 55}));
    w->stepSeconds(2);
    EXPECT_EQ(profile.coins(), last); // the half unit is not paid
    // 10 + 20 + 31 + 43 + 55 = 159.
    EXPECT_EQ(text("Earnings"), "Earnings: 159$");
    EXPECT_EQ(CoinsUIScript::instance->getEarnedTotalCoins(), 159);

    struct Case {
        int coins;
        const char* text;
    };
    // Amounts are cut, not rounded: 12345 becomes 12K and 2500000 becomes 2M, while 9999 is still
    // written in full.
    for (const Case& c : {Case{12345, "12K$"}, Case{2500000, "2M$"}, Case{9999, "9999$"}})
        EXPECT_EQ(CoinsUIScript::moneyText(c.coins), c.text);
    // The argument is 12186. With the 159 already earned that makes 12345, and either amount
    // shortens to 12K$.
    CoinsUIScript::instance->setCoins(12345 - 159);
    EXPECT_EQ(text("PlayerMessage"), "<Color=Green> Earnings: 12K$ </Color>");
}

TEST_F(Hud, InABattleTheEnemyCounterRunsAndTheEarningsAndClockTextStayOut) {
    make(GameType::BATTLE);
    // The total is set before the interface loads; it is the number after the slash.
    GameManager::instance().setEnemyCount(3);
    start(GameType::BATTLE);
    // No earnings counter is present in a battle, so its instance reference is empty.
    EXPECT_FALSE(CoinsUIScript::instance);
    BattleManager& battle = BattleManager::instance();
    WaterVehicleScript* a = w->vehicle("Enemy", Vector3(0, 0, 300));
    WaterVehicleScript* b = w->vehicle("Enemy", Vector3(0, 0, 600));
    // The battle learns of vehicles through this event, so the test reports each birth itself,
    // keyed by instance ID.
    battle.vehicleBornEvent(a->getInstanceID(), a);
    battle.vehicleBornEvent(b->getInstanceID(), b);
    w->stepSeconds(1.1);
    // Two of the three enemies have been born, and 3 - 2 = 1 gives 1/3.
    EXPECT_EQ(text("EnemyCounter"), "1/3");
    w->stepSeconds(2);
    EXPECT_EQ(text("Clock"), "");
}

TEST_F(Hud, OutsideABattleTheClockCountsAndTheEnemyCounterStaysOut) {
    start(GameType::FREE);
    w->stepSeconds(65.5);
    // 65.5 seconds are cut to 65, which is one minute and five seconds.
    EXPECT_EQ(text("Clock"), "01:05");
    EXPECT_EQ(text("EnemyCounter"), "");
}

TEST_F(Hud, ANewMessageReplacesTheTextButTheEarlierHideStillComes) {
    start(GameType::FREE);
    PlayerUIMessageScript* line = w->menu->playerUIMessage.get();
    EXPECT_FALSE(line->gameObject()->activeSelf());
    line->show("first");
    w->stepSeconds(1.5);
    // Five seconds are asked for here, but the hide scheduled by the first message is not
    // cancelled.
    line->show("second", Color::red(), 5);
    EXPECT_EQ(text("PlayerMessage"), "second");
    // It is now about 2.1 seconds since the first message and 0.6 since the second, so the hide
    // that has come is the first one's.
    w->stepSeconds(0.6);
    EXPECT_FALSE(line->gameObject()->activeSelf());
}

TEST_F(Hud, TheArrowKeepsItsEnemyUntilThatEnemyIsGone) {
    start(GameType::BATTLE);
    auto* pointer = w->menuObject->getComponentInChildren<WaypointerScript>();
    ASSERT_NE(pointer, nullptr);
    BattleManager& battle = BattleManager::instance();
    WaterVehicleScript* far = w->vehicle("Enemy", Vector3(0, 0, 800));
    battle.vehicleBornEvent(far->getInstanceID(), far);
    // The arrow looks for its goal while frames run, so it gets ten steps before each check.
    w->step(10);
    ASSERT_EQ(pointer->goalTransform.get(), far->transform());
    EXPECT_TRUE(pointer->arrow->activeSelf());
    WaterVehicleScript* near = w->vehicle("Enemy", Vector3(0, 0, 100));
    battle.vehicleBornEvent(near->getInstanceID(), near);
    w->step(10);
    // The newcomer is at 100 and the current goal at 800; being nearer does not make the arrow
    // switch.
    EXPECT_EQ(pointer->goalTransform.get(), far->transform());
    // The event takes the vehicle out of the battle and destroy removes the object. After both,
    // the arrow has to choose again and finds the near one.
    battle.vehicleDieEvent(far->getInstanceID(), "Enemy", true);
    Object::destroy(far->gameObject());
    w->step(10);
    EXPECT_EQ(pointer->goalTransform.get(), near->transform());
    // Zoomed in, the arrow hides.
    ASSERT_TRUE(w->tap("ZoomButton"));
    EXPECT_FALSE(pointer->arrow->activeSelf());
}

TEST_F(Hud, TheHealthBarFollowsTheVehicleAndTurnsRedBelowHalf) {
    start(GameType::FREE);
    ProgressBarScript* bar = hud->healthProgressBar.get();
    w->player->health = 40;
    // The bar picks up the health while frames run, not at the assignment, so each change is
    // followed by half a second.
    w->stepSeconds(0.5);
    EXPECT_EQ(bar->currentPercent, 40);
    // 40 percent is below half, so the sprite is red; at 80 it turns green again.
    EXPECT_EQ(hud->healthProgressRenderer->sprite, hud->redProgressIcon);
    w->player->health = 80;
    w->stepSeconds(0.5);
    EXPECT_EQ(hud->healthProgressRenderer->sprite, hud->greenProgressIcon);
    Object::destroy(w->player->gameObject());
    w->stepSeconds(0.5); // no vehicle: the bar stays as it was
    EXPECT_EQ(bar->currentPercent, 80);
}

/// The hit flash drawn this frame: the immediate-mode picture of the flash texture, or null.
const GUI::Command* flashDrawn(const PlayerDamageFlashScript& flash) {
    // The pointer returned leads into the current frame's command list, so it must be used before
    // the next step replaces that list.
    for (const GUI::Command& c : GUI::frameCommands())
        if (c.kind == GUI::Command::Kind::Texture && c.texture == flash.DamageFlashTexture) return &c;
    return nullptr;
}

TEST_F(Hud, AHitFlashesTheTextureOverTheScreenInTheTintAndFades) {
    start(GameType::FREE);
    PlayerDamageFlashScript* flash = PlayerDamageFlashScript::instance.get();
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(flash->DamageFlashTexture, nullptr);
    flash->doDamageFlash(5); // alpha 0.5
    w->step();
    const GUI::Command* drawn = flashDrawn(*flash);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->position, Vector2(0, 0));
    EXPECT_EQ(drawn->size,
              Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())));
    // One step of fading has already taken a little off 0.5, hence a range just below it.
    EXPECT_GT(drawn->color.a, 0.45f);
    EXPECT_LT(drawn->color.a, 0.5f);
    EXPECT_GT(drawn->color.r, 0.8f);
    // The tint is the flash's alone: what is drawn after it is not reddened.
    EXPECT_EQ(GUI::color(), Color::white());
    // It fades away, and a hit of nothing clears it at once.
    w->stepSeconds(20);
    EXPECT_EQ(flashDrawn(*flash), nullptr);
    flash->doDamageFlash(5);
    // The second call replaces the first: the flash of 0.5 just started is gone before it is
    // drawn.
    flash->doDamageFlash(0);
    w->step();
    EXPECT_EQ(flashDrawn(*flash), nullptr);
}

} // namespace
} // namespace iw::test

namespace iw::test {
namespace {

// The camera rides on a mount that is a child of the vehicle, so it would sink with the wreck
// unless it is detached when the health reaches zero.
TEST_F(Hud, TheCameraStaysWhereThePlayersVehicleWasLost) {
    start(GameType::BATTLE);
    GameObject* mount = GameObject::create("Mount");
    mount->transform()->setParent(w->player->transform());
    mount->transform()->setLocalPosition(Vector3(0, 8, -20));
    // The same mount serves as all three view points, so the camera's place does not depend on the
    // chosen view.
    camera->setup(mount->transform(), mount->transform(), mount->transform(), 0.1f);
    w->step();
    // Taken while the vehicle is still alive; it is the place the camera must keep.
    const Vector3 where = camera->transform()->position();
    w->player->health = 0;
    // The loss is noticed during a step, so one must run before the parent is checked and the
    // vehicle is moved.
    w->step();
    EXPECT_EQ(camera->transform()->parent(), nullptr);
    w->player->transform()->setPosition(Vector3(0, -30, 0)); // it sinks
    w->step(5);
    // The vehicle has dropped 30 units; a camera still attached would be far outside this
    // tolerance.
    EXPECT_LT(Vectors::distance(camera->transform()->position(), where), 0.01f);
}

} // namespace
} // namespace iw::test

namespace iw::test {
namespace {

/// The HUD over a real vehicle from the catalogue's template, with its guns, tubes and launcher.
class HudFire : public testing::Test {
protected:
    // Every weapon gets four rounds before the ship is instantiated. The ship is then made the
    // current vehicle before the interface loads, so that the HUD finds it and fills its slots. A
    // failed assertion here keeps the test body from running.
    void SetUp() override {
        Vehicle* model = Vehicles::instance().getByIndex(0);
        for (Vehicle::Weapon* weapon :
             {&model->gun, &model->rocket, &model->torpedo, &model->selfGuidedTorpedo}) {
            weapon->setEnabled(true);
            weapon->setCount(4);
        }
        GameObject* ship = Object::instantiate(Resources::load("PlayerShips/" + model->name));
        ASSERT_NE(ship, nullptr);
        ship->setTag("Player");
        ship->setLayer(LayerMask::nameToLayer("Player"));
        vehicle = ship->getComponent<WaterVehicleScript>();
        // Marks the ship as the one steered by the player, not by the computer.
        vehicle->behaviourType = WaterVehicleScript::BehaviourType::Human;
        GameManager::instance().currentVehicleScript = vehicle;
        w.loadInterface();
        w.step(2);
        hud = w.menuObject->getComponentInChildren<GameUIController>();
        weapons = model;
    }
    // Gives an empty string when the message line cannot be found, so a comparison fails instead
    // of crashing.
    static std::string message() {
        GameObject* line = GameObject::find("PlayerMessage");
        return line ? line->getComponent<Text>()->text : "";
    }
    HudWorld w{GameManager::GameType::BATTLE, false};
    WaterVehicleScript* vehicle = nullptr;
    GameUIController* hud = nullptr;
    // Points at the catalogue entry, not at a copy, so the tests read the stock that firing
    // reduces.
    Vehicle* weapons = nullptr;
};

TEST_F(HudFire, AGunPressChargesTheShellsFiredAndIsRefusedWhileReloading) {
    ASSERT_FALSE(vehicle->weapons.guns.empty());
    ASSERT_TRUE(w.tap("Shoot_Gun"));
    // One press may fire several guns, and each shell costs a round: if three guns fire, the count
    // drops from 4 to 1. The price is at least one round and at most one per gun.
    const int fired = 4 - weapons->gun.count();
    EXPECT_GE(fired, 1);
    EXPECT_LE(fired, static_cast<int>(vehicle->weapons.guns.size()));
    EXPECT_TRUE(hud->gun->isLoading);
    EXPECT_TRUE(hud->gun->reloadIcon->activeSelf());
    // The tap itself succeeds because the button can still be pressed. The refusal shows in the
    // unchanged count.
    ASSERT_TRUE(w.tap("Shoot_Gun")); // while the reload icon shows
    EXPECT_EQ(weapons->gun.count(), 4 - fired);
    // The extra tenth of a second carries the clock past the end of the reload.
    w.stepSeconds(vehicle->weapons.gunLoadingInterval + 0.1);
    EXPECT_FALSE(hud->gun->isLoading);
    // Two presses but one event: a refused shot is not reported.
    EXPECT_EQ(GameTestWorld::events("shoot_gun"), 1);
}

TEST_F(HudFire, ATorpedoPressLaunchesOneAndAnEmptyTubeSaysNoAmmo) {
    ASSERT_TRUE(w.tap("Release_Torpedo"));
    EXPECT_EQ(weapons->torpedo.count(), 3);
    EXPECT_TRUE(hud->torpedo->isLoading);
    EXPECT_EQ(GameTestWorld::events("shoot_torpedo"), 1);
    weapons->selfGuidedTorpedo.setCount(0);
    // The count was changed directly in the model, so the slot is given the weapon again to bring
    // it up to date.
    hud->selfGuidedTorpedo->set(&weapons->selfGuidedTorpedo);
    ASSERT_TRUE(w.tap("Release_SelfGuidedTorpedo"));
    EXPECT_EQ(message(), "No Ammo!");
    EXPECT_EQ(HudSounds::lastPlayed(), HudSounds::buttonClickFail);
    // The refused launch gives a message and a sound, but no analytics event.
    EXPECT_EQ(GameTestWorld::events("shoot_smart_torpedo"), 0);
}

TEST_F(HudFire, ARocketWithoutATargetSaysTheEnemiesAreTooFar) {
    // No enemy has been created, so the launcher has nothing to aim at. The press must cost no
    // rocket and start no reload.
    ASSERT_TRUE(w.tap("Release_Rocket"));
    EXPECT_EQ(message(), "enemies too far");
    EXPECT_EQ(GameObject::find("PlayerMessage")->getComponent<Text>()->color, Color::black());
    EXPECT_EQ(weapons->rocket.count(), 4);
    EXPECT_FALSE(hud->rocket->isLoading);
    EXPECT_EQ(HudSounds::lastPlayed(), HudSounds::buttonClickFail);
}

} // namespace
} // namespace iw::test

namespace iw::test {
namespace {

// The reload runs on game time, so a pause longer than the whole reload must not finish it, and
// pausing must not leave the slot stuck on its reload icon.
TEST_F(HudFire, AReloadInterruptedByThePausePageEndsAfterResuming) {
    ASSERT_TRUE(w.tap("Release_Torpedo"));
    ASSERT_TRUE(hud->torpedo->isLoading);
    ASSERT_TRUE(w.tap("PauseButton"));
    w.stepSeconds(vehicle->weapons.torpedoLoadingInterval + 1); // time stands still
    ASSERT_TRUE(w.tap("ResumeButton"));
    // More than a full interval has gone by in frames, yet the slot is still loading, because none
    // of that was game time.
    EXPECT_TRUE(hud->torpedo->isLoading);
    // Waiting a whole interval after resuming is enough whether the reload goes on from where it
    // stopped or begins again.
    w.stepSeconds(vehicle->weapons.torpedoLoadingInterval + 0.1);
    EXPECT_FALSE(hud->torpedo->isLoading);
    EXPECT_TRUE(hud->torpedo->weaponIcon->activeSelf());
    EXPECT_FALSE(hud->torpedo->reloadIcon->activeSelf());
}

} // namespace
} // namespace iw::test
