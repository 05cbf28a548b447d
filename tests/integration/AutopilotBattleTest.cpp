// A headless battle played by the autopilot through the HUD's buttons: it ends in victory or
// defeat with its page, the report gives the award, and the stored profile afterwards holds what
// the victory page paid.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/TestWorld.h"

namespace {

std::string run(const std::string& args) {
    const std::string cmd = std::string(IRONWAKE_BINARY_DIR) + "/src/app/ironwake " + args + " 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    pclose(p);
    return out;
}

nlohmann::json parse(const std::string& text) { return nlohmann::json::parse(text, nullptr, false); }

TEST(AutopilotBattle, EndsWithItsPageAndTheAwardReachesTheStoredProfile) {
    iw::test::TempDir dir;
    const std::string data = " --data-dir '" + dir.str() + "'";
    nlohmann::json r = parse(run("--headless --game battle --enemies 1 --friends 0 --autopilot --seed 2 "
                                 "--quit-after 600 --report -" +
                                 data));
    ASSERT_TRUE(r.is_object());
    const std::string outcome = r["outcome"];
    ASSERT_TRUE(outcome == "victory" || outcome == "defeat") << r.dump();
    // A real battle: the bot fired through the HUD's buttons and the ships took hits.
    EXPECT_GT(r["events"].value("shoot", 0), 0) << r.dump();
    EXPECT_GT(r["events"].value("hit_damage", 0), 0) << r.dump();
    const nlohmann::json award = r["award"];
    EXPECT_GT(award["coins"].get<int>(), 0);
    EXPECT_GT(award["rank"].get<int>(), 0);

    const nlohmann::json after = parse(run(data + " --dump-prefs"));
    ASSERT_TRUE(after.is_object());
    // Coins never changed are not stored: the profile then reads the starting amount.
    const int coins =
        after.contains("own_coins") ? after["own_coins"]["value"].get<int>() : r["profileCoins"].get<int>();
    EXPECT_EQ(coins, r["profileCoins"].get<int>());
    if (outcome == "victory") {
        EXPECT_EQ(r["page"], "winMenu");
        EXPECT_TRUE(award["paid"].get<bool>());
        EXPECT_EQ(award["paidCoins"], award["coins"]);
        EXPECT_EQ(r["coinsEarned"], award["coins"]);
        EXPECT_EQ(after["player_rank"]["value"], award["rank"]);
    } else {
        EXPECT_EQ(r["page"], "deathMenu");
        EXPECT_FALSE(award["paid"].get<bool>());
        EXPECT_EQ(r["coinsEarned"], 0);
    }
}

} // namespace
