// The battle HUD and the pause page in a real window under Xvfb, worked by a touch script: the
// fire buttons, the zoom and underwater views, pause and resume, with a screenshot of each state
// and what a player must see in it; then each end page, shown at the end of a game that ends so.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestWorld.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

const std::string kBinary = std::string(IRONWAKE_BINARY_DIR) + "/src/app/ironwake";

/// An RGB screenshot; boxes are given in fractions of its width and height, from the top left.
class Shot {
public:
    bool load(const fs::path& file) {
        int n = 0;
        std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(file.c_str(), &_w, &_h, &n, 3),
                                                             stbi_image_free);
        if (!data) return false;
        _pixels.assign(data.get(), data.get() + static_cast<std::size_t>(_w) * _h * 3);
        return true;
    }
    /// The share of the box's pixels brighter than `level` (0..1).
    float bright(float x0, float y0, float x1, float y1, float level = 0.8f) const {
        long hits = 0, all = 0;
        each(x0, y0, x1, y1, [&](const float* p) {
            ++all;
            hits += 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2] > level;
        });
        return all ? static_cast<float>(hits) / all : 0;
    }
    /// The share of the box's pixels whose colour `channel` (0 red, 1 green, 2 blue) is above `level`.
    float share(float x0, float y0, float x1, float y1, int channel, float level) const {
        long hits = 0, all = 0;
        each(x0, y0, x1, y1, [&](const float* p) {
            ++all;
            hits += p[channel] > level;
        });
        return all ? static_cast<float>(hits) / all : 0;
    }
    /// The mean colour of the box.
    std::vector<float> mean(float x0, float y0, float x1, float y1) const {
        std::vector<float> m(3, 0);
        long n = 0;
        each(x0, y0, x1, y1, [&](const float* p) {
            for (int k = 0; k < 3; ++k)
                m[k] += p[k];
            ++n;
        });
        for (float& v : m)
            v /= static_cast<float>(std::max(1L, n));
        return m;
    }
    /// Mean absolute difference to another shot over the box.
    float difference(const Shot& o, float x0, float y0, float x1, float y1) const {
        std::vector<float> a, b;
        each(x0, y0, x1, y1, [&](const float* p) { a.insert(a.end(), p, p + 3); });
        o.each(x0, y0, x1, y1, [&](const float* p) { b.insert(b.end(), p, p + 3); });
        double sum = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            sum += std::abs(a[i] - b[i]);
        return a.empty() ? 0 : static_cast<float>(sum / a.size());
    }

private:
    template <class F> void each(float x0, float y0, float x1, float y1, F f) const {
        for (int y = static_cast<int>(y0 * _h); y < static_cast<int>(y1 * _h); ++y)
            for (int x = static_cast<int>(x0 * _w); x < static_cast<int>(x1 * _w); ++x) {
                const unsigned char* p = &_pixels[(static_cast<std::size_t>(y) * _w + x) * 3];
                const float c[3] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
                f(c);
            }
    }
    int _w = 0, _h = 0;
    std::vector<unsigned char> _pixels;
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool onPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Where the controls are on a 1280 × 720 screen (the UI plane is 1.78 wide, 1 high).
struct Area {
    float x0, y0, x1, y1;
};
constexpr Area kPauseButton{0.94f, 0.05f, 0.975f, 0.11f};
constexpr Area kHealthBar{0.03f, 0.037f, 0.18f, 0.058f};
constexpr Area kGunSlot{0.79f, 0.82f, 0.84f, 0.9f};
constexpr Area kZoomIn{0.84f, 0.19f, 0.89f, 0.27f};
constexpr Area kZoomButton{0.93f, 0.19f, 0.98f, 0.27f};
constexpr Area kUnderWaterButton{0.93f, 0.36f, 0.98f, 0.44f};
constexpr Area kResumeButton{0.42f, 0.31f, 0.58f, 0.36f};
constexpr Area kTop{0.2f, 0.0f, 0.8f, 0.1f};

#define AREA(a) (a).x0, (a).y0, (a).x1, (a).y1

TEST(HudWindowTest, TheButtonsSwitchTheViewsAndThePausePageShowsAndGoes) {
    if (!fs::exists(kBinary)) GTEST_SKIP() << "no ironwake program at " << kBinary;
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh)";
    test::TempDir dir;
    const fs::path d = dir.path();
    auto shot = [&](const char* name) { return (d / name).string(); };
    std::ofstream(d / "hud.script") << "0.5 hold ThrottleBack 0 0.13 for 1\n"
                                    << "1.0 screenshot " << shot("hud.png") << "\n"
                                    << "1.2 press Shoot_Gun\n1.6 press Release_Torpedo\n"
                                    << "2.0 press Release_SelfGuidedTorpedo\n2.4 press Release_Rocket\n"
                                    << "2.8 press ZoomButton\n"
                                    << "3.6 screenshot " << shot("zoom.png") << "\n"
                                    << "3.8 press ZoomButton\n4.2 press UnderWaterButton\n"
                                    << "5.0 screenshot " << shot("underwater.png") << "\n"
                                    << "5.2 press UnderWaterButton\n5.6 press PauseButton\n"
                                    << "6.0 screenshot " << shot("pause.png") << "\n"
                                    << "6.4 press ResumeButton\n"
                                    << "7.0 screenshot " << shot("resumed.png") << "\n";
    const std::string cmd = "xvfb-run -a -s \"-screen 0 1280x720x24\" '" + kBinary +
                            "' --game battle --seed 7 --vehicle 0 --data-dir '" + (d / "data").string() +
                            "' --script '" + (d / "hud.script").string() + "' --quit-after 7.5 --report '" +
                            (d / "report.json").string() + "' >/dev/null 2>'" + (d / "stderr.txt").string() +
                            "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(d / "stderr.txt");

    Shot hud, zoom, underwater, paused, resumed;
    ASSERT_TRUE(hud.load(d / "hud.png"));
    ASSERT_TRUE(zoom.load(d / "zoom.png"));
    ASSERT_TRUE(underwater.load(d / "underwater.png"));
    ASSERT_TRUE(paused.load(d / "pause.png"));
    ASSERT_TRUE(resumed.load(d / "resumed.png"));

    // The HUD: the pause button's white bars, the green health bar, the gun's slot.
    EXPECT_GT(hud.bright(AREA(kPauseButton)), 0.1f) << "no pause button";
    std::vector<float> health = hud.mean(AREA(kHealthBar));
    EXPECT_GT(health[1], health[0] + 0.3f) << "no green health bar";
    EXPECT_GT(hud.bright(AREA(kGunSlot)), 0.05f) << "no gun slot";
    // Zoomed: the zoom-in and zoom-out buttons appear beside the zoom button.
    EXPECT_GT(zoom.difference(hud, AREA(kZoomIn)), 0.08f) << "the zoom controls did not appear";
    // Under water: the gun slot and the zoom button go, the underwater button shows the way up.
    EXPECT_LT(underwater.bright(AREA(kGunSlot)), 0.01f) << "the gun is still offered under water";
    EXPECT_LT(underwater.bright(AREA(kZoomButton)), 0.01f) << "the zoom button is still shown under water";
    EXPECT_GT(underwater.difference(hud, AREA(kUnderWaterButton)), 0.05f)
        << "the underwater button kept its face";
    // Paused: the page darkens the view, offers Resume, and the HUD is gone.
    std::vector<float> resume = paused.mean(AREA(kResumeButton));
    EXPECT_GT(resume[2], resume[0] + 0.15f) << "no resume button";
    EXPECT_LT(paused.bright(AREA(kPauseButton)), 0.01f) << "the HUD shows over the pause page";
    EXPECT_LT(paused.mean(AREA(kTop))[2], hud.mean(AREA(kTop))[2] - 0.15f)
        << "the pause page does not cover the view";
    // Resumed: the HUD is back and the page gone.
    EXPECT_GT(resumed.bright(AREA(kPauseButton)), 0.1f) << "the HUD did not come back";
    EXPECT_GT(resumed.difference(paused, AREA(kResumeButton)), 0.1f) << "the pause page stayed";

    // The interface's own account of the run: the page in front and the buttons' analytics.
    const std::string report = readFile(d / "report.json");
    EXPECT_NE(report.find("\"page\": \"gameUI\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"zoom\": 2"), std::string::npos) << report;
    EXPECT_NE(report.find("\"underwater\": 2"), std::string::npos) << report;
}

// The end pages, each reached by a game that really ends so: a battle won by the autopilot with
// seven friends against one enemy, a battle lost by a player who sits still against eight, and a
// free roaming game whose clock runs out. Which seed ends a battle so is the game's business: the
// test asks the same command headless (quick, and runs repeat) for the first seed that does, then
// runs it in the window with --skip-to-end, which draws only the end page and its last seconds.
struct EndPage {
    const char* name;
    const char* game; // the command line of the game
    const char* outcome;
    const char* page;
    const char* title;
    int titleChannel; // the title's strongest colour: 0 red, 1 green, 2 blue
    bool figures;     // the page lists what the game brought (coins, rank, ships)
};

void PrintTo(const EndPage& e, std::ostream* os) { *os << e.name; }

const EndPage kEndPages[] = {
    {"Victory", "--game battle --enemies 1 --friends 7 --autopilot", "victory", "winMenu", "Victory", 0,
     true},
    {"Defeat", "--game battle --enemies 8 --friends 0 --difficulty hard", "defeat", "deathMenu", "Defeat", 0,
     false},
    {"GameFinished", "--game free --time-limit 3", "finished", "gameFinishedMenu", "Game Finished", 2, true},
};

// A cap on each headless try and on the windowed run, in game seconds (a battle that drags on).
constexpr double kGameCap = 400;
constexpr int kSeedsTried = 8;
// How long the end page is drawn before the picture.
constexpr double kPageSeconds = 3;

class EndPageWindowTest : public testing::TestWithParam<EndPage> {};

nlohmann::json runIronwake(const std::string& args, const fs::path& d, bool window) {
    const fs::path report = d / "report.json";
    fs::remove_all(d / "data");
    const std::string cmd = std::string(window ? "xvfb-run -a -s \"-screen 0 1280x720x24\" " : "") + "'" +
                            kBinary + "' " + (window ? "" : "--headless ") + args + " --data-dir '" +
                            (d / "data").string() + "' --report '" + report.string() + "' >/dev/null 2>'" +
                            (d / "stderr.txt").string() + "'";
    if (std::system(cmd.c_str()) != 0) return {{"failed", readFile(d / "stderr.txt")}};
    return nlohmann::json::parse(readFile(report), nullptr, false);
}

TEST_P(EndPageWindowTest, TheGameEndsAndItsPageShowsInTheWindow) {
    if (!fs::exists(kBinary)) GTEST_SKIP() << "no ironwake program at " << kBinary;
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh)";
    const EndPage& e = GetParam();
    test::TempDir dir;
    const fs::path d = dir.path();
    const std::string cap = " --quit-after " + std::to_string(kGameCap);
    int seed = 0;
    for (int s = 1; s <= kSeedsTried && !seed; ++s)
        if (runIronwake(std::string(e.game) + " --seed " + std::to_string(s) + cap, d, false)
                .value("outcome", "") == e.outcome)
            seed = s;
    ASSERT_NE(seed, 0) << "no seed of 1 to " << kSeedsTried << " ends '" << e.game << "' in " << e.outcome;

    const fs::path picture = d / "page.png";
    const nlohmann::json r =
        runIronwake(std::string(e.game) + " --seed " + std::to_string(seed) + cap + " --skip-to-end " +
                        std::to_string(kPageSeconds) + " --screenshot '" + picture.string() + "'",
                    d, true);
    ASSERT_TRUE(r.is_object() && !r.contains("failed")) << r.dump();
    // The windowed game is the same game: it ends as the headless one did, with its page in front.
    EXPECT_EQ(r.value("outcome", ""), e.outcome) << r.dump();
    EXPECT_EQ(r.value("page", ""), e.page) << r.dump();
    // Only a victory pays the battle's award.
    EXPECT_EQ(r["award"].value("paid", false), std::string(e.outcome) == "victory") << r.dump();
    const std::vector<std::string> texts = r.value("shownTexts", std::vector<std::string>());
    EXPECT_NE(std::find(texts.begin(), texts.end(), e.title), texts.end()) << r.dump();

    Shot shot;
    ASSERT_TRUE(shot.load(picture));
    // The title in its colour, the blue buttons, and no HUD over the page.
    EXPECT_GT(shot.share(0.3f, 0.12f, 0.7f, 0.22f, e.titleChannel, 0.7f), 0.03f) << "no title";
    if (e.figures) EXPECT_GT(shot.bright(0.55f, 0.3f, 0.66f, 0.36f, 0.6f), 0.01f) << "no coin figure";
    std::vector<float> restart = shot.mean(0.27f, 0.83f, 0.43f, 0.88f);
    EXPECT_GT(restart[2], restart[0] + 0.15f) << "no restart button";
    EXPECT_LT(shot.bright(AREA(kPauseButton)), 0.01f) << "the HUD shows over the page";
}

INSTANTIATE_TEST_SUITE_P(EndPages, EndPageWindowTest, testing::ValuesIn(kEndPages),
                         [](const testing::TestParamInfo<EndPage>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace iw
