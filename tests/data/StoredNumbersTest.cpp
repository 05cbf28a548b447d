// Numbers that are not finite never come out of the store and never go into it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PrefsFixture.h"
#include "data/PlayerModel.h"
#include "data/Vehicle.h"
#include "platform/prefs.h"
#include "support/TestWorld.h"

namespace iw {
namespace {

using StoredNumbersTest = test::PrefsFixture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The default comes back in place of the bad number, and the log names the key so that a damaged
// entry can be traced.
TEST_F(StoredNumbersTest, AStoredFloatThatIsNotFiniteReadsAsTheDefaultWithALogLine) {
    for (float bad : {kNaN, kInf, -kInf}) {
        // Goes in through the raw store because PlayerPrefs::setFloat refuses such a number, as
        // the last test shows.
        store->setFloat("player_distance", bad); // as a damaged or edited store holds it
        test::LogCapture log;
        EXPECT_EQ(PlayerPrefs::getFloat("player_distance", 7.0f), 7.0f) << bad;
        EXPECT_TRUE(log.contains("player_distance")) << bad;
    }
    // This is the key the engine parameter reads: vehicle name, underscore, parameter name.
    store->setFloat("Cruiser_engine", kNaN);
    Vehicle::Parameter engine("Cruiser", "engine");
    EXPECT_EQ(engine.value(), engine.baseValue) << "an upgrade parameter reads as not upgraded";
}

TEST_F(StoredNumbersTest, AStoredPoseWithAPieceThatIsNotFiniteReadsAsTheDefault) {
    PlayerModel& profile = PlayerModel::instance();
    // A pose is stored as its components joined by underscores. The bad one sits first, second and
    // last in turn, so each component has to be checked.
    for (const char* bad : {"nan_0_0", "1_inf_2", "1_2_-inf"}) {
        PlayerPrefs::setString("player_saved_position", bad);
        test::LogCapture log;
        EXPECT_EQ(profile.position(), Vector3(0.0f)) << bad;
        EXPECT_TRUE(log.contains("player_saved_position")) << bad;
    }
    PlayerPrefs::setString("player_saved_rotation", "0_nan_0_1");
    // The default rotation is all zeros, not the identity.
    EXPECT_EQ(profile.rotation(), Quaternion(0, 0, 0, 0));
}

TEST_F(StoredNumbersTest, NothingThatIsNotFiniteIsEverWritten) {
    PlayerModel& profile = PlayerModel::instance();
    profile.setPosition(Vector3(1, 2, 3));
    profile.setRotation(Quaternion(1, 0, 0, 0));
    // Finite values go in first, so a refused write that cleared or reset an entry would show
    // below.
    PlayerPrefs::setFloat("player_distance", 12.5f);
    test::LogCapture log;
    PlayerPrefs::setFloat("player_distance", kNaN);
    PlayerPrefs::setFloat("fresh_key", kInf);
    profile.setPosition(Vector3(kNaN, 0, 0));
    profile.setRotation(Quaternion(kInf, 0, 0, 0));
    EXPECT_EQ(PlayerPrefs::getFloat("player_distance"), 12.5f);
    EXPECT_FALSE(PlayerPrefs::hasKey("fresh_key"));
    EXPECT_EQ(profile.position(), Vector3(1, 2, 3));
    EXPECT_EQ(profile.rotation(), Quaternion(1, 0, 0, 0));
    // Two floats, one position and one rotation were refused, with one line each.
    EXPECT_EQ(log.lines().size(), 4u) << "each refused write says so";
}

} // namespace
} // namespace iw
