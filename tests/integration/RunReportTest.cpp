// The pieces of the ironwake program that make its report and read its command line.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <vector>

#include "app/AppOptions.h"
#include "app/FrameTimes.h"
#include "app/JsonWriter.h"
#include "vehicles/VehicleStats.h"

namespace {
// Checks frame-time percentiles, JSON number output and option parsing by calling the classes
// directly, without starting the program. The global operator new is replaced for the whole test
// binary and counts allocations while a flag is up. A test that measures has to prepare its data
// first, reset the counter, raise the flag around the measured calls alone and lower it before it
// asserts.
std::atomic<bool> g_countAllocations{false};
// Atomic, because operator new can be called from several threads at once.
std::atomic<long> g_allocations{0};
} // namespace

// Counts the heap allocations made while a test asks for it.
void* operator new(std::size_t size) {
    if (g_countAllocations) ++g_allocations;
    // malloc(0) may return null, which would look like exhausted memory, so a request for zero
    // bytes asks for one.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the replaced operator new comes from malloc and must go back through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace iw {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

/// The exact nearest-rank percentile of the samples.
double exactPercentile(std::vector<double> s, double p) {
    std::sort(s.begin(), s.end());
    // Needs at least one sample. For 200000 samples, p50 gives 99999.5 + 0.5, index 100000, and
    // p100 gives 199999.5, cut to the last index 199999.
    return s[static_cast<std::size_t>(p / 100.0 * (s.size() - 1) + 0.5)];
}

TEST(FrameTimesTest, AnyNumberOfFramesTakesNoMoreMemoryAndGivesTheSamePercentiles) {
    std::mt19937 random(7);
    std::lognormal_distribution<double> frameMs(1.5, 0.6);
    FrameTimes times;
    std::vector<double> samples;
    samples.reserve(200'000);
    // The samples are made before counting starts, so that only add() is measured.
    for (int i = 0; i < 200'000; ++i) samples.push_back(frameMs(random));
    g_allocations = 0;
    g_countAllocations = true;
    for (double s : samples) times.add(s);
    g_countAllocations = false;
    EXPECT_EQ(g_allocations, 0) << "a frame's time is counted, not kept";
    for (double p : {0.0, 50.0, 90.0, 99.0, 100.0}) {
        const double exact = exactPercentile(samples, p);
        // The tolerance is relative, 0.05 % of the exact value: 0.0025 ms for a frame of 5 ms.
        EXPECT_NEAR(times.percentile(p), exact, exact * 5e-4) << "p" << p;
    }
    EXPECT_EQ(FrameTimes().percentile(50), 0);
}

TEST(RunReportTest, NumbersThatAreNotFiniteAreWrittenAsNumbers) {
    JsonWriter w;
    w.field("fine", 1.5).field("nan", kNaN).field("inf", kInf).field("minusInf", -kInf);
    VehicleStats::Summary s;
    s.name = "Cruiser";
    s.healthFinal = static_cast<float>(kNaN);
    s.speedMax = static_cast<float>(kInf);
    w.raw("vehicle", s.toJson());
    // JSON has no form for NaN or infinity. A bare nan in the text would make the parse fail, and
    // a null would fail the is_number() checks.
    const nlohmann::json r = nlohmann::json::parse(w.str(), nullptr, false);
    ASSERT_FALSE(r.is_discarded()) << w.str();
    for (const char* key : {"fine", "nan", "inf", "minusInf"}) EXPECT_TRUE(r[key].is_number()) << key;
    EXPECT_TRUE(r["vehicle"]["health"]["final"].is_number());
    EXPECT_TRUE(r["vehicle"]["speed"]["max"].is_number());
}

TEST(AppOptionsTest, ValuesThatWouldRunForeverOrFallBackToTheRealProfileAreRefused) {
    const std::vector<std::vector<const char*>> bad = {
        {"--quit-after", "nan"},  {"--quit-after", "inf"}, {"--quit-after", "-1"}, {"--data-dir", ""},
        {"--report", ""},         {"--log", ""},           {"--script", ""},       {"--world", ""},
        {"--skip-to-end", "nan"}, {"--skip-to-end", "-1"}, {"--time-limit", "0"},  {"--time-limit", "inf"},
    };
    for (const auto& args : bad) {
        // The parser gets its arguments as main does, with the program name first.
        std::vector<const char*> argv = {"ironwake"};
        argv.insert(argv.end(), args.begin(), args.end());
        AppOptions o;
        std::string error;
        EXPECT_FALSE(parseAppOptions(static_cast<int>(argv.size()), argv.data(), o, error))
            << args[0] << " '" << args[1] << "'";
        // The message has to name the option that was refused.
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
    const char* good[] = {"ironwake", "--quit-after", "2.5", "--data-dir", "/tmp/x"};
    AppOptions o;
    std::string error;
    EXPECT_TRUE(parseAppOptions(5, good, o, error)) << error;
    EXPECT_EQ(o.quitAfter, 2.5);
}

} // namespace
} // namespace iw
