/*
 * Tests how a vehicle's Weapons hand out torpedo names and how difficulty and guns are set up.
 * createWeaponList fills weaponList with ten names in a set mix; currentWeaponName removes one per
 * call and refills the list once it is empty, so the mix holds over ten calls that start on an
 * empty list. The tests set and read the fields directly and run no frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "vehicles/VehicleWorld.h"
#include "weapons/GunScript.h"

namespace iw::test {
namespace {

using Weapons = WaterVehicleScript::Weapons;

int smartCount(const std::vector<std::string>& names) {
    return static_cast<int>(std::count(names.begin(), names.end(), "SmartTorpedo"));
}

// An exact multiple of ten also gains a torpedo: 0 still gives 1 and 90 gives 10, just as 15 gives
// 2. 100 stays at 10 because the list has no more places.
struct ShareCase {
    float percent;
    int smart;
};

class WeaponListTest : public ::testing::TestWithParam<ShareCase> {};

TEST_P(WeaponListTest, TenNamesWithTheShareRoundedUpToWholeTorpedoes) {
    TestWorld w;
    Weapons weapons;
    weapons.smartTorpedoPercent = GetParam().percent;
    weapons.createWeaponList();
    ASSERT_EQ(weapons.weaponList.size(), 10u);
    EXPECT_EQ(smartCount(weapons.weaponList), GetParam().smart);
    EXPECT_EQ(std::count(weapons.weaponList.begin(), weapons.weaponList.end(), "Torpedo"),
              10 - GetParam().smart);
}

INSTANTIATE_TEST_SUITE_P(Shares, WeaponListTest,
                         ::testing::Values(ShareCase{15, 2}, ShareCase{0, 1}, ShareCase{90, 10},
                                           ShareCase{100, 10}));

TEST(Weapons, CurrentWeaponNameTakesAlternatelyFromBothEndsAndRefillsWhenEmpty) {
    TestWorld w;
    Weapons weapons;
    weapons.createWeaponList();
    // Tag the entries so their order can be followed.
    for (std::size_t i = 0; i < weapons.weaponList.size(); ++i)
        weapons.weaponList[i] = std::to_string(i);
    std::vector<std::string> taken;
    for (int i = 0; i < 10; ++i)
        taken.push_back(weapons.currentWeaponName());
    // The first take is from the back and the next from the front, so tags 0 to 9 come out as 9,
    // 0, 8, 1 until 5 and 4 meet in the middle.
    EXPECT_EQ(taken, (std::vector<std::string>{"9", "0", "8", "1", "7", "2", "6", "3", "5", "4"}));
    EXPECT_TRUE(weapons.weaponList.empty());
    const std::string eleventh = weapons.currentWeaponName();
    EXPECT_TRUE(eleventh == "Torpedo" || eleventh == "SmartTorpedo");
    EXPECT_EQ(weapons.weaponList.size(), 9u);
}

TEST(Weapons, EveryBlockOfTenHoldsExactlyTwoSelfGuidedAtFifteenPercent) {
    TestWorld w(7);
    Weapons weapons;
    // No share is set here, so the count rests on the default. Ten calls use up exactly one list;
    // a block begun part-way through a list could mix two and hold another number.
    for (int block = 0; block < 5; ++block) {
        std::vector<std::string> names;
        for (int i = 0; i < 10; ++i)
            names.push_back(weapons.currentWeaponName());
        EXPECT_EQ(smartCount(names), 2) << "block " << block;
    }
}

TEST(Weapons, SetDifficultyDividesIntervalsAndMultipliesDamages) {
    Weapons weapons;
    weapons.torpedoLoadingInterval = 3.2f;
    weapons.rocketLoadingInterval = 4.8f;
    weapons.gunLoadingInterval = 1.6f;
    weapons.gunDamage = 10;
    weapons.torpedoDamage = 40;
    weapons.smartTorpedoDamage = 30;
    weapons.rocketDamage = 50;
    weapons.setDifficulty(1.6f);
    EXPECT_FLOAT_EQ(weapons.torpedoLoadingInterval, 2.0f);
    EXPECT_FLOAT_EQ(weapons.rocketLoadingInterval, 3.0f);
    EXPECT_FLOAT_EQ(weapons.gunLoadingInterval, 1.0f);
    EXPECT_FLOAT_EQ(weapons.gunDamage, 16);
    EXPECT_FLOAT_EQ(weapons.torpedoDamage, 64);
    EXPECT_FLOAT_EQ(weapons.smartTorpedoDamage, 48);
    EXPECT_FLOAT_EQ(weapons.rocketDamage, 80);
    // Not set above, so the expected value starts from the field's default.
    EXPECT_FLOAT_EQ(weapons.gunShootingError, 0.004f);
}

TEST(Weapons, GunsTakeTheModeOfTheTagAndASingleGunIsTheMainGun) {
    TestWorld w;
    GameObject* object = GameObject::create("guns");
    Weapons single;
    single.guns.push_back(object->addComponent<GunScript>());
    single.initGuns("Player");
    Weapons three;
    for (int i = 0; i < 3; ++i)
        three.guns.push_back(object->addComponent<GunScript>());
    three.guns[1]->isMainGun = true; // marked by the template
    for (auto& gun : three.guns)
        gun->shoot = true;
    // A main gun marked beforehand keeps its role and no second one is chosen; the unmarked single
    // gun gets the role itself.
    three.initGuns("Enemy");
    three.disableWeapons();
    EXPECT_EQ(single.guns[0]->mode, GunScript::Mode::Player);
    EXPECT_TRUE(single.guns[0]->isMainGun);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(three.guns[i]->mode, GunScript::Mode::Robot) << i;
        EXPECT_EQ(three.guns[i]->isMainGun, i == 1) << i;
        EXPECT_FALSE(three.guns[i]->shoot) << i;
    }
}

} // namespace
} // namespace iw::test
