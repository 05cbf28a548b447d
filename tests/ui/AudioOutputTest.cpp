// Real sound output: the game in a window under Xvfb with SDL's disk audio driver writing what the
// device would play to a file, through a short battle at full throttle. What is heard must not be
// silence, must rise above the engine when the guns fire, and must be silence while muted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/prefs.h"
#include "support/TestWorld.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

const std::string kBinary = std::string(IRONWAKE_BINARY_DIR) + "/src/app/ironwake";
constexpr int kFrames = 22050 * 2; // a second of 16-bit stereo samples at the mixer's rate
constexpr double kSeconds = 14;

bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// RMS of each half second of the recording.
std::vector<double> levels(const fs::path& raw) {
    std::string bytes = readFile(raw);
    std::vector<std::int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    std::vector<double> out;
    const std::size_t window = kFrames / 2;
    for (std::size_t at = 0; at + window <= s.size(); at += window) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i)
            sum += static_cast<double>(s[i]) * s[i];
        out.push_back(std::sqrt(sum / window));
    }
    return out;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

class AudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kBinary)) GTEST_SKIP() << "no ironwake program at " << kBinary;
        if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh)";
    }

    /// A battle with the throttle full ahead; the recording and the report.
    bool play(const std::string& name, bool muted, std::vector<double>& heard, std::string& report) {
        fs::path data = dir.path() / (name + "-data");
        fs::create_directories(data);
        if (muted) {
            std::unique_ptr<PrefsStore> store = openPrefsStore(data.string());
            store->setInt("sound_effects_is_muted", 1);
        }
        fs::path script = dir.path() / "throttle.script", raw = dir.path() / (name + ".raw");
        fs::path json = dir.path() / (name + ".json"), err = dir.path() / (name + ".err");
        std::ofstream(script) << "0.2 hold ThrottleBack 0 0.13 for 1.2\n";
        std::string cmd = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw.string() +
                          "' xvfb-run -a -s \"-screen 0 1280x720x24\" '" + kBinary +
                          "' --game battle --enemies 3 --seed 3 --vehicle 0 --data-dir '" + data.string() +
                          "' --script '" + script.string() + "' --quit-after " + std::to_string(kSeconds) +
                          " --report '" + json.string() + "' >/dev/null 2>'" + err.string() + "'";
        int rc = std::system(cmd.c_str());
        EXPECT_EQ(rc, 0) << readFile(err);
        heard = levels(raw);
        report = readFile(json);
        return rc == 0 && !heard.empty();
    }

    test::TempDir dir;
};

TEST_F(AudioOutputTest, ABattleIsHeardGunsRiseAboveTheEngineAndMuteIsSilent) {
    std::vector<double> loud, quiet;
    std::string report, mutedReport;
    ASSERT_TRUE(play("sound", false, loud, report));
    ASSERT_TRUE(play("muted", true, quiet, mutedReport));

    // Half a second's RMS in 16-bit units: the engine at full throttle is clearly there.
    const double floor = median(loud);
    EXPECT_GT(floor, 300.0) << "the battle is silent";
    EXPECT_NE(report.find("\"gun_"), std::string::npos) << "no gun was heard firing: " << report;
    EXPECT_GT(*std::max_element(loud.begin(), loud.end()), 1.3 * floor) << "the guns do not stand out";
    for (double level : quiet)
        EXPECT_LT(level, 1.0) << "something is heard while muted";
}

} // namespace
} // namespace iw
