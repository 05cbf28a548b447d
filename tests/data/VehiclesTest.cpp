/*
 * Checks the vehicle catalogue against tables of expected entries, prices and starting stock, and
 * then its behaviour over the preference store. Constructing Vehicles on an empty store runs the
 * first setup, so most tests begin by building a catalogue and then read results back both through
 * its objects and through PlayerPrefs. One test forks a child that dies during that setup, and
 * another rebuilds the catalogue over a restarted store. Purchases run as a parameterised table in
 * which a refusal must leave the whole store unchanged. The last tests cover upgrade prices,
 * levels and value limits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "PrefsFixture.h"
#include "data/PlayerModel.h"
#include "data/Vehicles.h"
#include "platform/prefs.h"

namespace iw {
namespace {

using CatalogueTest = test::PrefsFixture;
using Type = Vehicle::Weapon::Type;

// Returns a reference into the vehicle itself, so changes reach the catalogue and the reference is
// valid only while the catalogue lives. Gun has no case of its own and comes out through the
// default.
Vehicle::Weapon& weaponOf(Vehicle& v, Type type) {
    switch (type) {
    case Type::Rocket:
        return v.rocket;
    case Type::Torpedo:
        return v.torpedo;
    case Type::SelfGuidedTorpedo:
        return v.selfGuidedTorpedo;
    default:
        return v.gun;
    }
}

// This order is also the column order of the price and ammunition tables below. Changing it here
// means reordering their columns.
const Type weaponTypes[] = {Type::Gun, Type::Rocket, Type::Torpedo, Type::SelfGuidedTorpedo};

// One expected catalogue entry. The upgrade price is a single number because all four parameters
// of a vehicle share it.
struct EntryRow {
    const char* name;
    int price;
    int pastDistanceReward;
    float zoomDistance;
    int upgradePrice;
    const char* achievementName;
    bool owned;
};

// The row position is the vehicle's id. The owned column holds the state right after the first
// setup: Destroyer has a price of 25000 and is still owned from the start.
const EntryRow entries[] = {
    {"Cruiser", 0, 30, 0.7f, 1000, "achievement_cruiser_captain", true},
    {"Destroyer", 25000, 50, 1.0f, 1500, "achievement_destroyer_captain", true},
    {"Helicopter Carrier", 50000, 70, 1.0f, 1500, "achievement_helicopter_carrier_captain", false},
    {"Metal Shark", 70000, 80, 1.0f, 2500, "achievement_metal_shark_captain", false},
    {"USS Freedom", 100000, 80, 1.0f, 4000, "achievement_uss_freedom_captain", false},
    {"Phoebe 2020", 150000, 80, 1.0f, 4000, "achievement_phoebe_2020_captain", false},
    {"Poseidon S1", 200000, 80, 1.0f, 5000, "achievement_poseidon_s1_captain", false},
    {"Corvette", 250000, 80, 1.0f, 5000, "achievement_corvette", false},
};

TEST_F(CatalogueTest, EntriesInIndexOrder) {
    Vehicles catalogue;
    // Stops the test here if the count is off, since the loop indexes both the table and the
    // levels list up to 7.
    ASSERT_EQ(catalogue.vehicleCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const EntryRow& row = entries[i];
        SCOPED_TRACE(row.name);
        Vehicle* v = catalogue.getByIndex(i);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->id, i);
        EXPECT_EQ(v->name, row.name);
        // The levels list must run in the same order as the ids, with the vehicle name as the
        // first part of each pair.
        EXPECT_EQ(catalogue.getLevels()[i].first, row.name);
        EXPECT_EQ(v->price, row.price);
        EXPECT_EQ(v->pastDistanceReward, row.pastDistanceReward);
        EXPECT_EQ(v->zoomDistance, row.zoomDistance);
        EXPECT_EQ(v->achievementName, row.achievementName);
        EXPECT_EQ(v->isBought(), row.owned);
        for (Vehicle::Parameter* p : {&v->engine, &v->strength, &v->armory, &v->controls}) {
            EXPECT_EQ(p->upgradePrice, row.upgradePrice) << p->name;
            EXPECT_EQ(p->baseValue, 0.0f);
            EXPECT_EQ(p->upgradeStep, 5.0f);
        }
    }
}

TEST_F(CatalogueTest, KeysStartWithTheVehicleName) {
    Vehicles catalogue;
    Vehicle& carrier = *catalogue.getByName("Helicopter Carrier");
    // These names are the keys in the store, with the space in the vehicle name kept as it is.
    // Parameters have a lower-case suffix and weapons a capitalised one. A changed name would no
    // longer find the progress saved under the old one.
    EXPECT_EQ(carrier.engine.name, "Helicopter Carrier_engine");
    EXPECT_EQ(carrier.strength.name, "Helicopter Carrier_strength");
    EXPECT_EQ(carrier.armory.name, "Helicopter Carrier_armory");
    EXPECT_EQ(carrier.controls.name, "Helicopter Carrier_controls");
    EXPECT_EQ(carrier.gun.name, "Helicopter Carrier_Gun");
    EXPECT_EQ(carrier.rocket.name, "Helicopter Carrier_Rocket");
    EXPECT_EQ(carrier.torpedo.name, "Helicopter Carrier_Torpedo");
    EXPECT_EQ(carrier.selfGuidedTorpedo.name, "Helicopter Carrier_SelfGuidedTorpedo");

    carrier.forceSetBought();
    carrier.engine.setLevel(2);
    // Setting the count does not enable a weapon. The enabled flag read below is 1 because the
    // first setup gives this vehicle 10 of these torpedoes.
    carrier.selfGuidedTorpedo.setCount(7);
    EXPECT_EQ(PlayerPrefs::getInt("Helicopter Carrier_is_vehicle_bought"), 1);
    EXPECT_EQ(PlayerPrefs::getInt("Helicopter Carrier_engine_level"), 2);
    EXPECT_EQ(PlayerPrefs::getInt("Helicopter Carrier_SelfGuidedTorpedo"), 7);
    EXPECT_EQ(PlayerPrefs::getInt("Helicopter Carrier_SelfGuidedTorpedo_enabled"), 1);
}

// One purchase costs buyPrice and adds buyCount pieces, while enablePrice is paid to enable the
// weapon. For the Cruiser's gun, 10 coins take the stock from 100 to 110.
struct Prices {
    int buyPrice, buyCount, enablePrice;
};

TEST_F(CatalogueTest, WeaponPrices) {
    // gun, rocket, torpedo, self-guided torpedo
    const Prices rows[8][4] = {
        {{10, 10, 10}, {100, 1, 5000}, {50, 10, 2000}, {100, 10, 3500}},
        {{5, 10, 10}, {100, 1, 3000}, {40, 10, 5000}, {70, 10, 4000}},
        {{15, 10, 3000}, {150, 1, 7000}, {70, 10, 6000}, {100, 10, 4000}},
        {{1, 10, 1500}, {2000, 1, 50000}, {100, 10, 4000}, {150, 10, 4000}},
        {{20, 10, 4000}, {300, 1, 8000}, {200, 10, 5000}, {300, 10, 5000}},
        {{20, 10, 4000}, {300, 1, 8000}, {200, 10, 5000}, {300, 10, 5000}},
        {{20, 10, 4000}, {300, 1, 8000}, {200, 10, 5000}, {300, 10, 5000}},
        {{20, 10, 4000}, {300, 1, 8000}, {200, 10, 5000}, {300, 10, 5000}},
    };
    Vehicles catalogue;
    for (int i = 0; i < 8; ++i) {
        for (int w = 0; w < 4; ++w) {
            // Row i is the vehicle index and column w the weapon type, so the table must follow
            // both orders.
            const Vehicle::Weapon& weapon = weaponOf(*catalogue.getByIndex(i), weaponTypes[w]);
            SCOPED_TRACE(weapon.name);
            EXPECT_EQ(weapon.weaponType, weaponTypes[w]);
            EXPECT_EQ(weapon.buyPrice, rows[i][w].buyPrice);
            EXPECT_EQ(weapon.buyCount, rows[i][w].buyCount);
            EXPECT_EQ(weapon.enablePrice, rows[i][w].enablePrice);
        }
    }
}

TEST_F(CatalogueTest, FirstSetupGivesTheStartingAmmunition) {
    // Stock per vehicle, gun, rocket, torpedo, self-guided torpedo; 0: not enabled.
    const int gifts[8][4] = {
        {100, 0, 0, 5}, {10, 2, 0, 0}, {0, 0, 10, 10}, {100, 0, 0, 0},
        {0, 0, 0, 10},  {0, 10, 0, 0}, {0, 0, 10, 0},  {0, 0, 10, 0},
    };
    Vehicles catalogue;
    // The constructor has already run the setup and left this marker.
    EXPECT_EQ(PlayerPrefs::getString("is_vehicle_first_setup"), "installed");
    for (int i = 0; i < 8; ++i) {
        for (int w = 0; w < 4; ++w) {
            Vehicle::Weapon& weapon = weaponOf(*catalogue.getByIndex(i), weaponTypes[w]);
            SCOPED_TRACE(weapon.name);
            EXPECT_EQ(weapon.count(), gifts[i][w]);
            // A weapon is enabled exactly when it came with a gift. The Cruiser starts with its
            // gun and self-guided torpedo enabled, and its rocket and torpedo disabled.
            EXPECT_EQ(weapon.enabled(), gifts[i][w] > 0);
        }
    }
}

/// Passes everything to the real store and ends the process, as a kill would, at one write.
class DyingStore : public PrefsStore {
public:
    // The count covers single sets and key deletions. Reads, deleteAll, save and the batch calls
    // pass through uncounted.
    DyingStore(PrefsStore& real, int lastWrite) : _real(real), _writesLeft(lastWrite) {}
    bool getInt(const std::string& k, int& v) override { return _real.getInt(k, v); }
    bool getFloat(const std::string& k, float& v) override { return _real.getFloat(k, v); }
    bool getString(const std::string& k, std::string& v) override { return _real.getString(k, v); }
    void setInt(const std::string& k, int v) override { write([&] { _real.setInt(k, v); }); }
    void setFloat(const std::string& k, float v) override { write([&] { _real.setFloat(k, v); }); }
    void setString(const std::string& k, const std::string& v) override { write([&] { _real.setString(k, v); }); }
    bool hasKey(const std::string& k) override { return _real.hasKey(k); }
    void deleteKey(const std::string& k) override { write([&] { _real.deleteKey(k); }); }
    void deleteAll() override { _real.deleteAll(); }
    void save() override { _real.save(); }
    std::string dumpJson() override { return _real.dumpJson(); }
    void beginBatch() override { _real.beginBatch(); }
    void endBatch() override { _real.endBatch(); }

private:
    // The real write comes first, so the fatal one has reached the real store before the process
    // ends. With a start of 2, the second write brings the counter to 0. _exit runs no destructors
    // or exit handlers, so a batch still open at that moment is never ended.
    template <class F> void write(F&& f) {
        f();
        if (--_writesLeft == 0) _exit(9);
    }
    PrefsStore& _real;
    int _writesLeft;
};

TEST_F(CatalogueTest, AKillDuringTheFirstSetupNeverLosesTheStartingAmmunition) {
    // The kill comes at an early, a middle and a later write, to interrupt the setup at different
    // depths.
    for (int killedAt : {2, 5, 12}) {
        SCOPED_TRACE(killedAt);
        // Each round starts from an empty store. Otherwise the setup finished in the previous
        // round would leave the child nothing to do.
        PlayerPrefs::deleteAll();
        // A separate process is needed because _exit would end the whole test run.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child opens its own store on the same directory instead of using the one it
            // inherited from the parent.
            auto own = openPrefsStore(dir.string());
            DyingStore dying(*own, killedAt);
            PrefsStore::install(&dying);
            Vehicles catalogue;
            // Reached only if the catalogue was built with fewer writes than killedAt. The parent
            // then sees status 0 instead of 9 and fails, so a round without a kill cannot pass
            // unnoticed.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "killed within the first setup";
        // The parent's store was opened before the child wrote, so it is restarted to work from
        // what the child left behind.
        restartStore();
        Vehicles catalogue; // the next start
        // The first and the last vehicle are checked, so a setup that stopped halfway and was
        // taken as complete would show at one end or the other.
        EXPECT_EQ(catalogue.getByIndex(0)->gun.count(), 100);
        EXPECT_EQ(catalogue.getByIndex(0)->selfGuidedTorpedo.count(), 5);
        EXPECT_EQ(catalogue.getByIndex(7)->torpedo.count(), 10);
        EXPECT_TRUE(catalogue.getByIndex(7)->torpedo.enabled());
    }
}

TEST_F(CatalogueTest, LaterBuildsKeepProgressButRestoreTheFreeVehicles) {
    {
        // The inner scope destroys the first catalogue before the store is restarted, so no object
        // carries state into the second run.
        Vehicles firstRun;
        firstRun.getByName("Cruiser")->gun.setCount(37);
        firstRun.getByName("Destroyer")->setIsBought(false);
        firstRun.getByName("Metal Shark")->gun.setCount(0);
    }
    restartStore();
    Vehicles secondRun;

    EXPECT_EQ(secondRun.getByName("Cruiser")->gun.count(), 37);
    // The first setup gave this gun 100. A count of 0 that stays 0 shows that used-up ammunition
    // is not given again on a later start.
    EXPECT_EQ(secondRun.getByName("Metal Shark")->gun.count(), 0);
    // Ownership of this free vehicle is put back on each build, although the first run had stored
    // it as not bought.
    EXPECT_TRUE(secondRun.getByName("Destroyer")->isBought());
    EXPECT_FALSE(secondRun.getByName("Metal Shark")->isBought());
}

TEST_F(CatalogueTest, LookupsWithoutAnEntryGiveNull) {
    Vehicles catalogue;
    // Valid indices are 0 to 7, so this is the first one past the end.
    EXPECT_EQ(catalogue.getByIndex(8), nullptr);
    EXPECT_EQ(catalogue.getByIndex(-1), nullptr);
    EXPECT_EQ(catalogue.getByName("Battleship"), nullptr);
    EXPECT_FALSE(catalogue.isKeyExist("Battleship"));
    EXPECT_TRUE(catalogue.isKeyExist("Poseidon S1"));
    EXPECT_EQ(catalogue.getByName("Poseidon S1"), catalogue.getByIndex(6));
}

// ---- Purchases ----

constexpr int plenty = 1000000;

using Step = std::function<void(Vehicles&)>;
using Purchase = std::function<bool(Vehicles&)>;

// One purchase attempt. The coins are the balance just before act runs, and checkAfter is called
// only for accepted cases.
struct PurchaseCase {
    const char* what;
    int coins;
    Step prepare;
    Purchase act;
    bool accepted;
    int coinsAfter;
    Step checkAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PurchaseCase. Failures then show the description instead of raw bytes.
void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.what; }

void nothing(Vehicles&) {}

// A refusal must cost nothing, so the expected balance is the starting one. No check is needed
// afterwards because the test compares the whole store.
PurchaseCase refused(const char* what, int coins, Step prepare, Purchase act) {
    return {what, coins, std::move(prepare), std::move(act), false, coins, nothing};
}

PurchaseCase accepted(const char* what, int coins, Step prepare, Purchase act, int coinsAfter,
                      Step checkAfter) {
    return {what, coins, std::move(prepare), std::move(act), true, coinsAfter, std::move(checkAfter)};
}

// Dereferences the lookup directly, which is valid only for names that are in the catalogue.
Vehicle& cruiser(Vehicles& c) { return *c.getByName("Cruiser"); }
Vehicle& carrier(Vehicles& c) { return *c.getByName("Helicopter Carrier"); }

// Prices are tested in pairs, one coin short and exact. The carrier costs 50000, so 49999 is
// refused and 50000 is accepted with 0 left. Cases meant to fail for another reason get plenty of
// coins, so that money cannot be the cause.
const PurchaseCase purchaseCases[] = {
    refused("vehicle below its price", 49999, nothing, [](Vehicles& c) { return carrier(c).buy(); }),
    accepted(
        "vehicle at its price", 50000, nothing, [](Vehicles& c) { return carrier(c).buy(); }, 0,
        [](Vehicles& c) { EXPECT_TRUE(carrier(c).isBought()); }),
    refused("vehicle already owned", plenty, nothing, [](Vehicles& c) { return cruiser(c).buy(); }),
    refused("enable when enabled", plenty, nothing, [](Vehicles& c) { return cruiser(c).gun.enable(); }),
    refused("enable below its price", 4999, nothing, [](Vehicles& c) { return cruiser(c).rocket.enable(); }),
    accepted(
        "enable replaces the stock with 10", 5000, [](Vehicles& c) { cruiser(c).rocket.setCount(3); },
        [](Vehicles& c) { return cruiser(c).rocket.enable(); }, 0,
        [](Vehicles& c) {
            EXPECT_TRUE(cruiser(c).rocket.enabled());
            // Enabling sets the stock and does not add to it: the 3 from the preparation become
            // 10, not 13.
            EXPECT_EQ(cruiser(c).rocket.count(), 10);
        }),
    refused("ammunition for a disabled weapon", plenty, nothing,
            [](Vehicles& c) { return cruiser(c).rocket.buy(); }),
    refused("ammunition below its price", 9, nothing, [](Vehicles& c) { return cruiser(c).gun.buy(); }),
    accepted(
        "ammunition at its price", 10, nothing, [](Vehicles& c) { return cruiser(c).gun.buy(); }, 0,
        [](Vehicles& c) { EXPECT_EQ(cruiser(c).gun.count(), 110); }),
    refused(
        "upgrade at 100", plenty, [](Vehicles& c) { cruiser(c).engine.setValue(100); },
        [](Vehicles& c) { return cruiser(c).engine.upgrade(); }),
    refused(
        "upgrade below its price", 2072, [](Vehicles& c) { cruiser(c).engine.setLevel(4); },
        [](Vehicles& c) { return cruiser(c).engine.upgrade(); }),
    accepted(
        "upgrade at its price", 2073, [](Vehicles& c) { cruiser(c).engine.setLevel(4); },
        [](Vehicles& c) { return cruiser(c).engine.upgrade(); }, 0,
        [](Vehicles& c) {
            // Value and level are stored separately. The preparation set only the level, so one
            // upgrade takes the value from 0 to 5 and the level from 4 to 5.
            EXPECT_EQ(cruiser(c).engine.value(), 5.0f);
            EXPECT_EQ(cruiser(c).engine.level(), 5);
        }),
};

class PurchaseTest : public test::PrefsFixture, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(PurchaseTest, AcceptsOrRefusesWithoutChange) {
    const PurchaseCase& c = GetParam();
    Vehicles catalogue;
    // Runs before the coins are set, so nothing done here can alter the balance the case asks for.
    c.prepare(catalogue);
    PlayerModel::instance().setCoins(c.coins);
    // Taken after the preparation and setCoins, because both may write. From here on, any
    // difference comes from the purchase itself.
    const std::string storeBefore = PlayerPrefs::dumpJson();

    ASSERT_EQ(c.act(catalogue), c.accepted);

    EXPECT_EQ(PlayerModel::instance().coins(), c.coinsAfter);
    // The balance must also have reached the store, not only the model.
    EXPECT_EQ(PlayerPrefs::getInt("own_coins"), c.coinsAfter);
    if (c.accepted)
        c.checkAfter(catalogue);
    else
        EXPECT_EQ(PlayerPrefs::dumpJson(), storeBefore);
}

// Makes one test of each table row. Without it PurchaseTest would have nothing to run.
INSTANTIATE_TEST_SUITE_P(Catalogue, PurchaseTest, ::testing::ValuesIn(purchaseCases));

// ---- Parameters ----

const int upgradePrices1000[] = {1000, 1200, 1440, 1728,  2073,  2488,  2985,  3583,  4299,  5159,
                                 6191, 7430, 8916, 10699, 12839, 15407, 18488, 22186, 26623, 31948};

// The price is the base times 1.2 to the power of the level, with the fraction dropped only at the
// end. Level 4 gives 2073.6, so 2073, and level 5 gives 2488.32, so 2488. Growing the already cut
// 2073 would give 2487.
TEST_F(CatalogueTest, UpgradePriceGrowsBy20PercentPerLevel) {
    Vehicles catalogue;
    Vehicle::Parameter& engine = cruiser(catalogue).engine;
    ASSERT_EQ(engine.upgradePrice, 1000);
    for (int level = 0; level < 20; ++level) {
        engine.setLevel(level);
        EXPECT_EQ(engine.getCurrentUpgradePrice(), upgradePrices1000[level]) << "level " << level;
    }
}

TEST_F(CatalogueTest, TwentyUpgradesReachTheTopThenRefuse) {
    Vehicles catalogue;
    Vehicle::Parameter& armory = cruiser(catalogue).armory;
    int total = 0;
    for (int price : upgradePrices1000)
        total += price;
    // Exactly the sum of the twenty prices, 186682, so one coin too many charged on the way makes
    // a later upgrade fail.
    PlayerModel::instance().setCoins(total);

    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(armory.upgrade()) << "upgrade " << i + 1;
    // Twenty steps of 5 reach the top value of 100.
    EXPECT_EQ(armory.value(), 100.0f);
    EXPECT_EQ(armory.level(), 20);
    EXPECT_EQ(PlayerModel::instance().coins(), 0);

    // With the purse full again, only the top value can be the reason for the refusal.
    PlayerModel::instance().setCoins(plenty);
    EXPECT_FALSE(armory.upgrade());
    EXPECT_EQ(PlayerModel::instance().coins(), plenty);
    EXPECT_EQ(armory.level(), 20);
}

TEST_F(CatalogueTest, ParameterValueWritesAreClampedAndZeroKeepsTheStoredValue) {
    struct Case {
        float stored, written, expected;
    };
    // Values above 100 are cut to 100. A write of 0 leaves the stored value alone, and -5 acts the
    // same way: 40 stays 40 in both cases.
    const Case cases[] = {{10, 55, 55}, {10, 150, 100}, {40, 0, 40}, {40, -5, 40}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stored << " then " << c.written);
        // Stored before the catalogue exists, so the parameter meets this value as one from an
        // earlier run.
        PlayerPrefs::setFloat("Cruiser_strength", c.stored);
        Vehicles catalogue; // fresh caches
        Vehicle::Parameter& strength = cruiser(catalogue).strength;
        strength.setValue(c.written);
        EXPECT_EQ(strength.value(), c.expected);
        EXPECT_EQ(PlayerPrefs::getFloat("Cruiser_strength"), c.expected);
    }
}

TEST_F(CatalogueTest, LevelIsNeverNegative) {
    Vehicles catalogue;
    cruiser(catalogue).controls.setLevel(-3);
    EXPECT_EQ(cruiser(catalogue).controls.level(), 0);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(PlayerPrefs::getInt("Cruiser_controls_level", -1), 0);
}

} // namespace
} // namespace iw
