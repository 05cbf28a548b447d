// The front end's number forms, awards and nickname rules.
#include <gtest/gtest.h>

#include "menus/BattleMenuScript.h"
#include "menus/HomeMenuScript.h"
#include "menus/MarketPageScript.h"
#include "menus/ProfilePopup.h"
#include "platform/text.h"

namespace iw {
namespace {

// Compares the menus' static formatting functions with small tables of inputs and expected
// results, without loading a scene. The home screen rounds, the battle setup cuts off and the
// market keeps one decimal, so the same amount can look different from page to page. SCOPED_TRACE
// or a streamed value names the table row that failed.
TEST(MenuFormats, HomeScreenCoinsAndDistanceRoundHalvesToEven) {
    struct Case {
        int coins;
        HomeMenuScript::Amount shown;
    };
    // 1.5 and 2.5 million both show as 2, and 12.5 thousand as 12, because a half goes to the even
    // neighbour. 9999 is still written out; 10000 is the first amount shortened.
    for (const Case& c : {Case{9999, {9999, "$"}}, Case{10000, {10, "K$"}}, Case{1500000, {2, "M$"}},
                          Case{2500000, {2, "M$"}}, Case{12500, {12, "K$"}}, Case{0, {0, "$"}}}) {
        SCOPED_TRACE(c.coins);
        EXPECT_EQ(HomeMenuScript::coinsAmount(c.coins), c.shown);
    }
    EXPECT_EQ(HomeMenuScript::distanceAmount(9999.4f), (HomeMenuScript::Amount{9999, ""}));
    EXPECT_EQ(HomeMenuScript::distanceAmount(10000), (HomeMenuScript::Amount{10, "K"}));
    EXPECT_EQ(HomeMenuScript::distanceAmount(2500000), (HomeMenuScript::Amount{2, "M"}));
}

TEST(MenuFormats, BattleSetupCoinsDivideWithoutRounding) {
    // 999999 / 1000 is cut to 999; rounding would show 1000 K$.
    EXPECT_EQ(BattleMenuScript::coinsAmount(999999), (BattleMenuScript::Amount{999, "K$"}));
    EXPECT_EQ(BattleMenuScript::coinsAmount(1000000), (BattleMenuScript::Amount{1, "M$"}));
    EXPECT_EQ(BattleMenuScript::coinsAmount(999), (BattleMenuScript::Amount{999, "$"}));
}

TEST(MenuFormats, UpgradePricesShortenWithOneDecimal) {
    struct Case {
        int price;
        const char* text;
    };
    for (const Case& c :
         {Case{1000, "1.0K$"}, Case{2073, "2.1K$"}, Case{999, "999$"}, Case{1500000, "1.5M$"}}) {
        SCOPED_TRACE(c.price);
        const MarketPageScript::Price p = MarketPageScript::priceOf(c.price);
        EXPECT_EQ(TextFormat::format(p.value, p.format) + p.unit, c.text);
    }
}

TEST(MenuFormats, RankIconsAndVehicleNames) {
    // The pairs stand on both sides of each limit: 5, 15, 35 and 75 are the last ranks of their
    // icons.
    for (auto [rank, icon] : {std::pair{5, 0}, {6, 1}, {15, 1}, {16, 2}, {35, 2}, {36, 3}, {75, 3}, {76, 4}})
        EXPECT_EQ(HomeMenuScript::rankIconIndex(rank), icon) << rank;
    EXPECT_EQ(HomeMenuScript::displayName("Helicopter Carrier"), "HELICOPTER CARRIER");
    // The leading "SK" is dropped and the underscore becomes a space.
    EXPECT_EQ(HomeMenuScript::displayName("SKMetal_Shark"), "METAL SHARK");
}

TEST(MenuFormats, NicknamesAreKeptWithinTheRules) {
    struct Case {
        std::string typed;
        std::string kept;
    };
    // Names are cut to 16 characters, counted as characters and not bytes: the Danish name has 13
    // characters in 17 bytes and stays whole. Control characters and broken UTF-8 bytes are
    // dropped. In the last case the two spaces become one, the cut at 16 leaves a space at the
    // end, and trimming it leaves 15 letters.
    for (const Case& c :
         {Case{"Sea Wolf", "Sea Wolf"}, Case{"   ", ""}, Case{"", ""}, Case{"  Ahab  ", "Ahab"},
          Case{"a\tb\nc\x7f", "abc"}, Case{"two   spaces", "two spaces"},
          Case{"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnop"}, Case{"\xff\xfeok\xc3", "ok"},
          Case{"Ærø Kaptajn ☠", "Ærø Kaptajn ☠"}, Case{"abcdefghijklmno  pq", "abcdefghijklmno"}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ProfilePopup::cleanNickName(c.typed), c.kept);
    }
}

} // namespace
} // namespace iw
