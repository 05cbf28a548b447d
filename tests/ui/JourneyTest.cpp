// A new player's first journey through the front end in a real window under Xvfb, by touch alone
// (tests/ui/journey.script): intro, home, scroll to and buy a vehicle, upgrade its engine, enable a
// weapon and buy a pack, change nickname and flag, set up a battle in the second world and start
// it. Screenshots of each screen are checked for what a person must see; the preference store shows
// every change afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Picture.h"
#include "platform/prefs.h"
#include "support/TestWorld.h"

namespace iw {
namespace {

namespace fs = std::filesystem;
using test::luminance;
using test::Picture;

const std::string kBinary = std::string(IRONWAKE_BINARY_DIR) + "/src/app/ironwake";
const fs::path kScript = fs::path(IRONWAKE_CONTENT_DIR).parent_path() / "tests" / "ui" / "journey.script";
constexpr int kStartingCoins = 60000; // the vehicle (50 000), an engine step, a gun and a pack
constexpr double kRunSeconds = 19;

bool onPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}


TEST(Journey, ANewPlayerGoesFromTheIntroToABattleByTouch) {
    if (!fs::exists(kBinary)) GTEST_SKIP() << "no ironwake program at " << kBinary;
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh)";
    test::TempDir dir;
    const fs::path data = dir.path() / "data";
    {
        // A fresh data folder whose only value is the starting balance the journey spends.
        std::unique_ptr<PrefsStore> store = openPrefsStore(data.string());
        store->setInt("own_coins", kStartingCoins);
    }
    const fs::path err = dir.path() / "stderr.txt";
    const std::string cmd = "cd '" + dir.str() + "' && xvfb-run -a -s \"-screen 0 1280x720x24\" '" + kBinary +
                            "' --seed 5 --data-dir '" + data.string() + "' --script '" + kScript.string() +
                            "' --quit-after " + std::to_string(kRunSeconds) + " >/dev/null 2>'" +
                            err.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(err);

    auto shot = [&](const char* name) {
        Picture p;
        EXPECT_TRUE(p.load((dir.path() / name).string())) << name << " was not taken\n" << readFile(err);
        return p;
    };
    auto bright = [](const std::array<float, 3>& c, int, int) { return luminance(c) > 0.7f; };

    // Home: the showroom's vehicle in the middle, the panels at both edges.
    Picture home = shot("01-home.png");
    ASSERT_GT(home.width(), 0);
    EXPECT_GT(home.share(0.35f, 0.45f, 0.65f, 0.6f,
                         [](const std::array<float, 3>& c, int, int) {
                             return std::abs(c[0] - c[2]) < 0.08f && luminance(c) > 0.5f; // the grey hull
                         }),
              0.03f)
        << "no vehicle in the showroom";
    EXPECT_GT(home.share(0.0f, 0.0f, 0.22f, 0.65f, bright), 0.005f) << "no labels on the left panel";
    EXPECT_GT(home.share(0.78f, 0.0f, 1.0f, 0.45f, bright), 0.005f) << "no labels on the right panel";

    // After the purchase the green confirmation is on the hint line.
    Picture bought = shot("03-bought.png");
    EXPECT_GT(bought.share(0.3f, 0.24f, 0.7f, 0.34f,
                           [](const std::array<float, 3>& c, int, int) {
                               return c[1] > 0.6f && c[1] > c[0] + 0.25f && c[1] > c[2] + 0.25f;
                           }),
              0.002f)
        << "no green purchase message";

    // The market's engine page is open at the right, the gun's ammunition panel at the bottom left.
    Picture market = shot("04-market.png");
    EXPECT_GT(market.share(0.8f, 0.58f, 0.98f, 0.82f,
                           [](const std::array<float, 3>& c, int, int) { return luminance(c) < 0.15f; }),
              0.5f)
        << "the engine page is not open";
    Picture weapons = shot("05-weapons.png");
    EXPECT_GT(weapons.share(0.0f, 0.82f, 0.22f, 0.92f,
                            [](const std::array<float, 3>& c, int, int) { return luminance(c) < 0.15f; }),
              0.4f)
        << "the weapon panel is not open";

    // The profile editor: a strip of many-coloured flags across the middle.
    Picture profile = shot("06-profile.png");
    EXPECT_GT(profile.share(0.2f, 0.47f, 0.8f, 0.58f,
                            [](const std::array<float, 3>& c, int, int) {
                                return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > 0.4f;
                            }),
              0.2f)
        << "no flags in the strip";
    Picture scrolled = shot("07-profile-scrolled.png");
    EXPECT_GT(profile.difference(scrolled, 0.2f, 0.47f, 0.8f, 0.58f), 0.05f) << "the strip did not scroll";

    // The battle setup, then the battle in the coral reef world under its warm evening sky.
    shot("08-battle-setup.png");
    Picture battle = shot("10-battle.png");
    auto sky = battle.median(0.1f, 0.02f, 0.9f, 0.12f);
    EXPECT_GT(sky[0], sky[2] + 0.1f) << "the battle is not in the coral reef world";

    // Every change is in the preference store.
    const fs::path dump = dir.path() / "prefs.json";
    ASSERT_EQ(std::system(("'" + kBinary + "' --data-dir '" + data.string() + "' --dump-prefs > '" +
                           dump.string() + "'")
                              .c_str()),
              0);
    const std::string prefs = readFile(dump);
    auto has = [&](const std::string& key, const std::string& value) {
        EXPECT_NE(prefs.find("\"" + key + "\":{\"type\":" + value), std::string::npos)
            << key << " in " << prefs;
    };
    has("own_coins", "\"int\",\"value\":5485}"); // 60000 − 50000 − 1500 − 3000 − 15
    has("Helicopter Carrier_is_vehicle_bought", "\"int\",\"value\":1}");
    has("Helicopter Carrier_engine_level", "\"int\",\"value\":1}");
    has("Helicopter Carrier_Gun_enabled", "\"int\",\"value\":1}");
    has("Helicopter Carrier_Gun", "\"int\",\"value\":20}");
    has("player_selectedVehicleId", "\"int\",\"value\":2}");
    has("Player_Nickname", "\"string\",\"value\":\"Sea Wolf\"}");
    has("Player_flag", "\"string\",\"value\":\"Edsarta\"}");
    has("Player_flag_index", "\"int\",\"value\":52}");
    has("difficulty", "\"int\",\"value\":2}");
    has("EnemyCount", "\"int\",\"value\":2}");
    has("FriendCount", "\"int\",\"value\":1}");
    has("WorldName", "\"string\",\"value\":\"Reef-Battle\"}");
}

} // namespace
} // namespace iw
