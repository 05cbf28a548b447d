// The synthesizer: note names, recipes that shape the samples as written, seamless loops,
// repeatable output, and refusal of what does not parse.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/SoundLibrary.h"
#include "platform/audio.h"

namespace iw {
namespace {

// Root mean square over the half-open range [from, to). The squares are summed in double so that
// thousands of small terms keep their precision. The range must not be empty and must end within
// s, as neither is checked here.
float rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += s[i] * s[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

TEST(SoundLibrary, NoteNames) {
    struct Case {
        const char* note;
        // An expected 0 marks a name that is refused: H is not a note letter here, A and C# lack
        // an octave, and A44 has a digit too many.
        float hz;
    } cases[] = {{"A4", 440.0f}, {"A3", 220.0f}, {"C4", 261.63f}, {"F#3", 185.0f}, {"Bb2", 116.54f},
                 {"H4", 0},      {"A", 0},       {"C#", 0},       {"A44", 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(SoundLibrary::noteFrequency(c.note), c.hz, 0.05f) << c.note;
}

TEST(SoundLibrary, DecayAndStartShapeTheClip) {
    auto clip = SoundLibrary::fromJsonText("t", R"({"length": 1, "peak": 0, "layers": [
                  {"wave": "sine", "freq": 440, "gain": 0.5, "decay": 0.1, "length": 0.5},
                  {"wave": "square", "freq": 220, "gain": 0.25, "start": 0.6, "release": 0}]})");
    ASSERT_TRUE(clip);
    // One second gives 22050 samples, so the sine ends at sample 11025 and the square starts at
    // 13230. The windows below are cut to fit between those points.
    ASSERT_EQ(clip->samples.size(), 22050u);
    const auto& s = clip->samples;
    // An undecayed sine of gain 0.5 has an RMS of about 0.354; the decay over these first 0.05 s
    // brings it to about 0.28.
    EXPECT_GT(rms(s, 0, 1100), 0.25f);               // loud at first…
    EXPECT_LT(rms(s, 8820, 11025), 0.01f);           // …faded after four time constants
    EXPECT_LT(rms(s, 11100, 13200), 1e-6f);          // nothing between the layers
    EXPECT_NEAR(rms(s, 14000, 22000), 0.25f, 0.01f); // the square at its gain
}

TEST(SoundLibrary, LoopsJoinWithoutAJumpAndOutputRepeats) {
    const char* recipe =
        R"({"length": 1, "loop": true, "layers": [{"wave": "noise", "gain": 0.5, "lowpass": 400}]})";
    auto a = SoundLibrary::fromJsonText("loop", recipe);
    auto b = SoundLibrary::fromJsonText("loop", recipe);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->samples, b->samples);
    float typicalStep = 0;
    for (std::size_t i = 1; i < a->samples.size(); ++i)
        typicalStep = std::max(typicalStep, std::fabs(a->samples[i] - a->samples[i - 1]));
    // When the clip loops, the last sample is followed by the first, so that step may be no larger
    // than the largest step inside the clip.
    EXPECT_LE(std::fabs(a->samples.front() - a->samples.back()), typicalStep);
}

TEST(SoundLibrary, MelodiesHoldAndRest) {
    auto clip = SoundLibrary::fromJsonText(
        "m",
        R"({"length": 1, "peak": 0, "tracks": [{"wave": "sine", "gain": 0.5, "step": 0.25, "notes": "A4 - . C5"}]})");
    ASSERT_TRUE(clip);
    const auto& s = clip->samples;
    // A step of 0.25 s is about 5512 samples, so the four steps start near 0, 5512, 11025 and
    // 16537. Each window stays clear of the step edges.
    EXPECT_GT(rms(s, 6000, 10000), 0.3f);   // the held A4 sounds through the second step
    EXPECT_LT(rms(s, 11500, 16000), 1e-6f); // the rest
    EXPECT_GT(rms(s, 17000, 21000), 0.3f);
}

TEST(SoundLibrary, MalformedRecipesGiveNoClip) {
    EXPECT_FALSE(SoundLibrary::fromJsonText("x", "{not json"));
    EXPECT_FALSE(SoundLibrary::fromJsonText("x", "[1, 2]"));
    // A name that climbs out with ".." gives no clip either.
    EXPECT_FALSE(SoundLibrary::loadRecipe("../project"));
}

} // namespace
} // namespace iw
