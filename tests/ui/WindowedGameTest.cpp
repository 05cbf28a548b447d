// The game in a real window under Xvfb: free roaming with a script (full throttle, then a turn),
// screenshots at two times, and what a person must see in them.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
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

constexpr int kWidth = 1280, kHeight = 720;
const std::string kBinary = std::string(IRONWAKE_BINARY_DIR) + "/src/app/ironwake";

/// An RGB picture with channels in [0, 1], row 0 at the top.
class Picture {
public:
    bool load(const std::string& file) {
        int w = 0, h = 0, n = 0;
        std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(file.c_str(), &w, &h, &n, 3),
                                                             stbi_image_free);
        if (!data) return false;
        _w = w;
        _h = h;
        _pixels.assign(data.get(), data.get() + static_cast<std::size_t>(w) * h * 3);
        return true;
    }
    int width() const { return _w; }
    int height() const { return _h; }
    /// The pixel at fractions of the width and height.
    std::array<float, 3> at(int x, int y) const {
        const unsigned char* p = &_pixels[(static_cast<std::size_t>(y) * _w + x) * 3];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
    /// The per-channel median over a box given in fractions of the picture.
    std::array<float, 3> median(float x0, float y0, float x1, float y1) const {
        std::array<std::vector<float>, 3> ch;
        forBox(x0, y0, x1, y1, [&](int x, int y) {
            auto p = at(x, y);
            for (int k = 0; k < 3; ++k)
                ch[k].push_back(p[k]);
        });
        std::array<float, 3> out{};
        if (ch[0].empty()) return out;
        for (int k = 0; k < 3; ++k) {
            std::nth_element(ch[k].begin(), ch[k].begin() + ch[k].size() / 2, ch[k].end());
            out[k] = ch[k][ch[k].size() / 2];
        }
        return out;
    }
    /// The share of a box's pixels for which `f(pixel, x, y)` holds.
    template <class F> float share(float x0, float y0, float x1, float y1, F f) const {
        long hits = 0, all = 0;
        forBox(x0, y0, x1, y1, [&](int x, int y) {
            ++all;
            hits += f(at(x, y), x, y) ? 1 : 0;
        });
        return all ? static_cast<float>(hits) / all : 0.0f;
    }
    /// Mean absolute difference to another picture of the same size over a box.
    float difference(const Picture& o, float x0, float y0, float x1, float y1) const {
        double sum = 0;
        long n = 0;
        forBox(x0, y0, x1, y1, [&](int x, int y) {
            auto p = at(x, y), q = o.at(x, y);
            for (int k = 0; k < 3; ++k)
                sum += std::abs(p[k] - q[k]);
            n += 3;
        });
        return n ? static_cast<float>(sum / n) : 0.0f;
    }
    /// The mean x (pixels) of the box's pixels for which `f` holds; −1 when none does.
    template <class F> float meanX(float x0, float y0, float x1, float y1, F f) const {
        double sum = 0;
        long n = 0;
        forBox(x0, y0, x1, y1, [&](int x, int y) {
            if (f(at(x, y))) {
                sum += x;
                ++n;
            }
        });
        return n ? static_cast<float>(sum / n) : -1.0f;
    }

private:
    template <class F> void forBox(float x0, float y0, float x1, float y1, F f) const {
        // Rounded, not truncated: a one-row box (y / h to (y + 1) / h) must hold that row whatever
        // the float division gives.
        const int top = static_cast<int>(std::lround(y0 * _h)), bottom = static_cast<int>(std::lround(y1 * _h));
        const int left = static_cast<int>(std::lround(x0 * _w)), right = static_cast<int>(std::lround(x1 * _w));
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                f(x, y);
    }
    int _w = 0, _h = 0;
    std::vector<unsigned char> _pixels;
};

float luminance(const std::array<float, 3>& c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }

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
