// The game under Xvfb above and under water: the same free-roaming start seen from the game camera
// and from the development walker floating just under the surface. Under water the picture is
// darker and the view ends close by in the murk.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/TestWorld.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

const std::string kBinary = std::string(IRONWAKE_BINARY_DIR) + "/src/app/ironwake";

bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct Shot {
    int w = 0, h = 0;
    std::vector<float> rgb; // 0..1, row 0 at the top
    /// Mean brightness over rows [y0, y1) as fractions of the height, above the controls.
    float brightness(float y0, float y1) const {
        double sum = 0;
        long n = 0;
        for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
            for (int x = w / 4; x < 3 * w / 4; ++x, ++n)
                for (int k = 0; k < 3; ++k)
                    sum += rgb[(static_cast<std::size_t>(y) * w + x) * 3 + k] / 3.0;
        return n ? static_cast<float>(sum / n) : 0.0f;
    }
    /// Standard deviation of the brightness along a row band: how much detail the distance shows.
    float detail(float y0, float y1) const {
        double sum = 0, sq = 0;
        long n = 0;
        for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
            for (int x = 0; x < w; ++x, ++n) {
                const float* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
                double v = (p[0] + p[1] + p[2]) / 3.0;
                sum += v;
                sq += v * v;
            }
        double mean = sum / n;
        return static_cast<float>(std::sqrt(std::max(0.0, sq / n - mean * mean)));
    }
};

class UnderwaterLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kBinary)) GTEST_SKIP() << "no ironwake program at " << kBinary;
        if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh)";
    }
    bool shoot(const std::string& name, const std::string& script, Shot& shot) {
        fs::path s = dir.path() / (name + ".script"), png = dir.path() / (name + ".png");
        std::ofstream(s) << script;
        std::string cmd = "SDL_AUDIODRIVER=dummy xvfb-run -a -s \"-screen 0 1280x720x24\" '" + kBinary +
                          "' --game free --seed 7 --vehicle 0 --data-dir '" + (dir.path() / name).string() +
                          "' --script '" + s.string() + "' --quit-after 5 --screenshot '" + png.string() +
                          "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        int n = 0;
        std::unique_ptr<unsigned char, void (*)(void*)> data(
            stbi_load(png.string().c_str(), &shot.w, &shot.h, &n, 3), stbi_image_free);
        if (!data) return false;
        shot.rgb.resize(static_cast<std::size_t>(shot.w) * shot.h * 3);
        for (std::size_t i = 0; i < shot.rgb.size(); ++i)
            shot.rgb[i] = data.get()[i] / 255.0f;
        return true;
    }
    test::TempDir dir;
};

TEST_F(UnderwaterLookTest, UnderWaterIsDarkerAndTheViewShorter) {
    Shot above, under;
    // The throttle stays at rest; F2 twice brings the walker, who sinks to float just under water.
    ASSERT_TRUE(shoot("above", "0.2 press ThrottleNeutral\n", above));
    ASSERT_TRUE(shoot("under", "0.5 key F2\n0.7 key F2\n", under));
    // Over the middle of the picture, above the on-screen controls.
    EXPECT_LT(under.brightness(0.1f, 0.6f), 0.7f * above.brightness(0.1f, 0.6f));
    // Below the surface the view fades into the murk within tens of metres: the lower half, which
    // above water shows waves far off, is close to one flat colour.
    EXPECT_LT(under.detail(0.55f, 0.65f), above.detail(0.55f, 0.65f));
}

} // namespace
} // namespace iw
