/*
 * Checks that the player profile keeps its values in the preference store and reads them back
 * correctly, including damaged text. The fixture gives each test an empty store. Most persistence
 * checks destroy one PlayerModel and build another on the same store, so a value held just in the
 * first object would be lost; the install date test also reopens the store from its file. Tests
 * that need odd contents write the keys directly, which ties them to the exact key names and text
 * formats.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "PrefsFixture.h"
#include "data/PlayerModel.h"
#include "platform/prefs.h"
#include "platform/resources.h"

namespace iw {
namespace {

using ProfileTest = test::PrefsFixture;

// Compares the bytes, so 0 and -0 count as different although == calls them equal.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(ProfileTest, FreshStoreGivesDefaultsAndRecordsTheInstallation) {
    // The two clock readings enclose the construction, so the recorded install date must fall
    // between them.
    const DateTime before = DateTime::now();
    PlayerModel profile;
    const DateTime after = DateTime::now();

    EXPECT_EQ(profile.coins(), 50000);
    EXPECT_EQ(profile.rank(), 0);
    EXPECT_EQ(profile.selectedVehicleId(), 0);
    EXPECT_EQ(profile.distance(), 0.0f);
    EXPECT_EQ(profile.ships(), 0);
    EXPECT_EQ(profile.submarins(), 0);
    EXPECT_EQ(profile.castles(), 0);
    EXPECT_EQ(profile.position(), Vector3(0, 0, 0));
    // The default rotation is all zeros, which is not the identity (w = 1) and not a valid
    // rotation.
    EXPECT_EQ(profile.rotation(), Quaternion(0, 0, 0, 0));
    EXPECT_EQ(profile.nickName(), "Capitain");
    EXPECT_EQ(profile.flag(), "Earth");
    EXPECT_EQ(profile.flagIndex(), 50);

    EXPECT_EQ(PlayerPrefs::getInt("is_first_installation"), 1);
    EXPECT_FALSE(PlayerPrefs::getString("first_installation_datetime").empty());
    EXPECT_LE(before, profile.getInstallDate());
    EXPECT_LE(profile.getInstallDate(), after);
}

TEST_F(ProfileTest, InstallDateIsWrittenOnlyOnce) {
    { PlayerModel firstRun; }
    const std::string longAgo = "2001-02-03 04:05:06";
    // An old date replaces the one the first run recorded. If the second run wrote the date again,
    // this text would be gone.
    PlayerPrefs::setString("first_installation_datetime", longAgo);

    restartStore();
    PlayerModel secondRun;

    EXPECT_EQ(PlayerPrefs::getString("first_installation_datetime"), longAgo);
    EXPECT_EQ(secondRun.getInstallDate(), (DateTime{2001, 2, 3, 4, 5, 6}));
}

// One profile object sees each new text, so the date is parsed from the store on each call and not
// remembered.
TEST_F(ProfileTest, InstallDateThatDoesNotParseIsTheEarliestDate) {
    PlayerModel profile;
    for (const char* text : {"", "not a date", "12:xx"}) {
        SCOPED_TRACE(text);
        PlayerPrefs::setString("first_installation_datetime", text);
        EXPECT_EQ(profile.getInstallDate(), DateTime::minValue());
    }
    PlayerPrefs::deleteKey("first_installation_datetime");
    EXPECT_EQ(profile.getInstallDate(), DateTime::minValue());
}

// Member pointers let one loop test several counters: set the start, apply the change, then read
// the result.
struct CounterCase {
    const char* what;
    void (PlayerModel::*set)(int);
    void (PlayerModel::*change)(int);
    int (PlayerModel::*get)();
    int start;
    int argument;
    int expected;
};

// Spending more than the balance is not refused: 40 - 100 is stored as -60.
TEST_F(ProfileTest, CounterArithmeticIsStored) {
    const CounterCase cases[] = {
        {"overdraw", &PlayerModel::setCoins, &PlayerModel::spendCoins, &PlayerModel::coins, 40, 100, -60},
        {"earn", &PlayerModel::setCoins, &PlayerModel::earnCoins, &PlayerModel::coins, 40, 25, 65},
        {"rank", &PlayerModel::setRank, &PlayerModel::increaseRank, &PlayerModel::rank, 4, 3, 7},
        {"ships", &PlayerModel::setShips, &PlayerModel::increaseShips, &PlayerModel::ships, 2, 1, 3},
        {"submarins", &PlayerModel::setSubmarins, &PlayerModel::increaseSubmarins, &PlayerModel::submarins, 0,
         1, 1},
        {"castles", &PlayerModel::setCastles, &PlayerModel::increaseCastles, &PlayerModel::castles, 5, 2, 7},
    };
    for (const CounterCase& c : cases) {
        SCOPED_TRACE(c.what);
        {
            PlayerModel profile;
            (profile.*c.set)(c.start);
            (profile.*c.change)(c.argument);
            EXPECT_EQ((profile.*c.get)(), c.expected);
        }
        PlayerModel restarted;
        EXPECT_EQ((restarted.*c.get)(), c.expected);
    }
}

TEST_F(ProfileTest, DistanceGrowsByOneUnitPer500WorldUnits) {
    {
        PlayerModel profile;
        profile.setDistance(3.0f);
        // 250 / 500 adds 0.5 to 3. Both are exact in binary, so the result can be compared with
        // ==.
        profile.increaseDistance(250.0f);
        EXPECT_EQ(profile.distance(), 3.5f);
    }
    PlayerModel restarted;
    EXPECT_EQ(restarted.distance(), 3.5f);
}

TEST_F(ProfileTest, SelectedVehicleIsCachedAndStored) {
    {
        PlayerModel profile;
        profile.setSelectedVehicleId(5);
        EXPECT_EQ(profile.selectedVehicleId(), 5);
    }
    PlayerModel restarted;
    EXPECT_EQ(restarted.selectedVehicleId(), 5);
}

TEST_F(ProfileTest, PoseTextsReadBackExactly) {
    // Values that short decimal output would damage: 0.1 has no exact binary form, 1e-7 is tiny,
    // and the large one is the lowest finite float. The text needs enough digits to restore the
    // same bits.
    const Vector3 positions[] = {{1, 2, 3}, {12.5f, 0.1f, -340.25f}, {1e-7f, -3.4028235e38f, 0.3f}};
    PlayerModel profile;
    for (const Vector3& p : positions) {
        profile.setPosition(p);
        const Vector3 read = profile.position();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(sameBits(read[i], p[i])) << read[i] << " != " << p[i];

        const Quaternion q(p.z, p.x, -p.y, 0.7f); // w, x, y, z
        profile.setRotation(q);
        const Quaternion back = profile.rotation();
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(sameBits(back[i], q[i])) << back[i] << " != " << q[i];
    }
}

TEST_F(ProfileTest, PoseTextsUseUnderscoresInComponentOrder) {
    PlayerModel profile;
    profile.setPosition(Vector3(1, 2, 3));
    // The constructor takes w first, but the text puts it last, so (4, 1, 2, 3) is stored as
    // 1_2_3_4.
    profile.setRotation(Quaternion(4, 1, 2, 3)); // w = 4
    EXPECT_EQ(PlayerPrefs::getString("player_saved_position"), "1_2_3");
    EXPECT_EQ(PlayerPrefs::getString("player_saved_rotation"), "1_2_3_4");
    EXPECT_EQ(profile.position(), Vector3(1, 2, 3));
    EXPECT_EQ(profile.rotation(), Quaternion(4, 1, 2, 3));
}

TEST_F(ProfileTest, PoseTextsWithWrongPieceCountsReadAsZero) {
    PlayerModel profile;
    // The double underscore yields an empty fourth piece. The last text has three pieces, but they
    // are not numbers.
    for (const char* text : {"1_2", "1_2_3_4", "", "1__2_3", "a_b_c"}) {
        SCOPED_TRACE(text);
        PlayerPrefs::setString("player_saved_position", text);
        EXPECT_EQ(profile.position(), Vector3(0, 0, 0));
    }
    // One unreadable piece makes the whole rotation zero, not just that component.
    for (const char* text : {"1_2_3", "1_2_3_4_5", "0_0_0", "", "x_1_2_3"}) {
        SCOPED_TRACE(text);
        PlayerPrefs::setString("player_saved_rotation", text);
        EXPECT_EQ(profile.rotation(), Quaternion(0, 0, 0, 0));
    }
}

TEST_F(ProfileTest, FlagSpriteIsTheFlagPicture) {
    auto sprite = std::make_unique<Sprite>();
    sprite->name = "ProfileTestFlag";
    sprite->path = "Flags/ProfileTestFlag";
    // Ownership moves to Resources below, so the address is kept here to check that the same
    // object comes back.
    const Sprite* registered = sprite.get();
    Resources::addSprite(std::move(sprite));

    PlayerModel profile;
    profile.setFlag("ProfileTestFlag");
    EXPECT_EQ(profile.flagSprite(), registered);
    // An unknown flag name is stored without complaint, and its picture is null.
    profile.setFlag("NoSuchFlagAnywhere");
    EXPECT_EQ(profile.flagSprite(), nullptr);
}

} // namespace
} // namespace iw
