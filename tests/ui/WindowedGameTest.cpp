// The game in a real window under Xvfb: free roaming with a script (full throttle, then a turn),
// screenshots at two times, and what a person must see in them.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Picture.h"
#include "support/TestWorld.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 720;
const std::string kBinary = std::string(IRONWAKE_BINARY_DIR) + "/src/app/ironwake";

using test::luminance;
using test::Picture;


bool onPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class WindowedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kBinary)) GTEST_SKIP() << "no ironwake program at " << kBinary;
        if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh)";
    }

    /// Runs free roaming under Xvfb with the script until `seconds` and takes the screenshot.
    /// Skips the test when this build of the program cannot do it yet.
    bool shoot(double seconds, const fs::path& png) {
        fs::path script = dir.path() / "turn.script";
        // Full throttle first (the lever stays up), then hard to starboard on the yoke.
        std::ofstream(script)
            << "0.2 hold ThrottleBack 0 0.13 for 1.2\n1.6 hold YokeJoystick 0.08 0 for 20\n";
        fs::path err = dir.path() / "stderr.txt";
        std::string cmd = "xvfb-run -a -s \"-screen 0 " + std::to_string(kWidth) + "x" +
                          std::to_string(kHeight) + "x24\" '" + kBinary +
                          "' --game free --seed 7 --vehicle 0 --data-dir '" + (dir.path() / "data").string() +
                          "' --script '" + script.string() + "' --quit-after " + std::to_string(seconds) +
                          " --screenshot '" + png.string() + "' >/dev/null 2>'" + err.string() + "'";
        int rc = std::system(cmd.c_str());
        std::string stderrText = readFile(err);
        if (stderrText.find("not available in this build") != std::string::npos) {
            skipReason = "this build of ironwake cannot start the game yet: " + stderrText;
            return false;
        }
        EXPECT_EQ(rc, 0) << stderrText;
        EXPECT_TRUE(fs::exists(png)) << stderrText;
        return rc == 0 && fs::exists(png);
    }

    test::TempDir dir;
    std::string skipReason;
};

TEST_F(WindowedGameTest, TheOceanShowsSeaSkyTheVehicleAndTheControls) {
    // The first shot at full throttle before the turn, the second well into the turn.
    fs::path first = dir.path() / "early.png", second = dir.path() / "late.png";
    if (!shoot(1.5, first)) {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        return;
    }
    ASSERT_TRUE(shoot(8, second));
    Picture a, b;
    ASSERT_TRUE(a.load(first.string()));
    ASSERT_TRUE(b.load(second.string()));
    ASSERT_EQ(a.width(), kWidth);
    ASSERT_EQ(a.height(), kHeight);

    for (const Picture* p : {&a, &b}) {
        // The sea fills the lower part: a blue, darker band between the two side controls.
        auto sea = p->median(0.3f, 0.82f, 0.7f, 0.97f);
        EXPECT_GT(sea[2], sea[0] + 0.1f) << "the lower part is not sea blue";
        // The sky above the horizon: lighter than the sea and still blue.
        auto sky = p->median(0.1f, 0.03f, 0.9f, 0.15f);
        EXPECT_GT(sky[2], sky[0]) << "the top is not sky";
        EXPECT_GT(luminance(sky), luminance(sea) + 0.15f) << "the sky is not lighter than the sea";

        // The vehicle near the centre: pixels that stand out from their row, where sea and sky
        // change only from top to bottom.
        std::vector<std::array<float, 3>> rowMedian(kHeight);
        for (int y = static_cast<int>(0.35f * kHeight); y < static_cast<int>(0.85f * kHeight); ++y)
            rowMedian[y] =
                p->median(0.05f, static_cast<float>(y) / kHeight, 0.95f, static_cast<float>(y + 1) / kHeight);
        float ship = p->share(0.35f, 0.35f, 0.65f, 0.85f, [&](const std::array<float, 3>& c, int, int y) {
            const auto& m = rowMedian[y];
            return std::max({std::abs(c[0] - m[0]), std::abs(c[1] - m[1]), std::abs(c[2] - m[2])}) > 0.15f;
        });
        EXPECT_GT(ship, 0.02f) << "no vehicle near the centre";

        // The yoke at the bottom left and the throttle at the bottom right: their light knob
        // and handle over the dark sea.
        auto bright = [](const std::array<float, 3>& c, int = 0, int = 0) { return luminance(c) > 0.55f; };
        EXPECT_GT(p->share(0.0f, 0.6f, 0.3f, 1.0f, bright), 0.01f) << "no yoke at the bottom left";
        EXPECT_GT(p->share(0.85f, 0.5f, 1.0f, 1.0f, bright), 0.01f) << "no throttle at the bottom right";
        // The look pad is an invisible area over the middle: the view there is the sea's.
        EXPECT_LT(p->share(0.3f, 0.88f, 0.7f, 1.0f, bright), 0.01f);
    }
    // The yoke's knob went over to starboard for the turn.
    auto knob = [](const std::array<float, 3>& c) { return luminance(c) > 0.62f; };
    float knobBefore = a.meanX(0.0f, 0.6f, 0.3f, 1.0f, knob),
          knobAfter = b.meanX(0.0f, 0.6f, 0.3f, 1.0f, knob);
    EXPECT_GT(knobAfter, knobBefore + 10) << "the yoke's knob did not follow the turn";
    // The sea moved past: its waves differ between the shots on both sides of the vehicle.
    EXPECT_GT(a.difference(b, 0.05f, 0.5f, 0.3f, 0.6f), 0.01f)
        << "the view did not change between the two shots";
    EXPECT_GT(a.difference(b, 0.7f, 0.5f, 0.95f, 0.6f), 0.01f)
        << "the view did not change between the two shots";
}

} // namespace
} // namespace iw
