// Every sound the content names exists, and every recipe makes a clip a player can hear.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "engine/Content.h"
#include "engine/render/SoundLibrary.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "services/SoundEffects.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

/// Fields whose string value names a sound (other "…Sound" fields point at audio sources;
/// an animator's "defaultClip" is an animation).
bool namesASound(const std::string& key) {
    // Keys matched whole; the tests below take in families of keys by their ending or beginning.
    static const std::set<std::string> kKeys = {"clipName",        "sound",         "checkPointSound",
                                                "deathSound",      "winSound",      "pauseSound",
                                                "enterWaterAudio", "exitWaterAudio"};
    auto endsWith = [&](const std::string& tail) {
        // The size must be strictly greater, so the subtraction cannot wrap and the bare key
        // "Clip" does not match; for "fireClip" it is 8 - 4 = 4 and the last four letters are
        // compared.
        return key.size() > tail.size() && key.compare(key.size() - tail.size(), tail.size(), tail) == 0;
    };
    // rfind with position 0 can only match at the start, so it is a prefix test: "buttonClick",
    // "buttonClick2" and "buttonClickFail" all pass.
    return kKeys.count(key) || (endsWith("Clip") && key != "defaultClip") ||
           key.rfind("buttonClick", 0) == 0 || key.rfind("AudioID_", 0) == 0;
}

void collect(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it->is_string() && namesASound(it.key()) && !it->get<std::string>().empty())
                out.insert(it->get<std::string>());
            // Descends whatever the key was, so names are found at any depth; a plain value passed
            // down is neither object nor array and ends the walk.
            collect(*it, out);
        }
    } else if (j.is_array()) {
        for (const auto& e : j)
            collect(e, out);
    }
}

// The largest sample by magnitude, so a clip that swings only negative counts as well; a clip with
// no samples gives 0 and fails the greater-than checks.
float peak(const AudioClip& c) {
    float p = 0;
    for (float v : c.samples)
        p = std::max(p, std::fabs(v));
    return p;
}

class SoundContent : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::setContentRoot(IRONWAKE_CONTENT_DIR);
        registerRenderTypes();
    }
};

TEST_F(SoundContent, EveryClipTheContentNamesExists) {
    std::set<std::string> names;
    for (const char* folder : {"templates", "scenes"})
        for (const auto& e : fs::recursive_directory_iterator(fs::path(IRONWAKE_CONTENT_DIR) / folder)) {
            if (e.path().extension() != ".json") continue;
            nlohmann::json j;
            ASSERT_TRUE(content::readJsonFile(e.path().string(), j)) << e.path();
            collect(j, names);
        }
    // The interface sounds a scene gets when it sets none of its own.
    SoundEffects defaults;
    for (const std::string* s :
         {&defaults.checkPointSound, &defaults.deathSound, &defaults.winSound, &defaults.pauseSound,
          &defaults.buttonClick, &defaults.buttonClick2, &defaults.buttonClick3, &defaults.buttonClickFail})
        names.insert(*s);
    // Shows that the walk found real names; the defaults alone keep the set from being empty, so a
    // filter that matched nothing could otherwise go unnoticed.
    EXPECT_TRUE(names.count("engine") && names.count("crash") && names.count("music_menu"));
    for (const std::string& name : names) {
        const AudioClip* clip = AudioClip::load(name);
        ASSERT_NE(clip, nullptr) << "no sound '" << name << "'";
        EXPECT_GT(peak(*clip), 0.1f) << name;
    }
}

TEST_F(SoundContent, EveryRecipeMakesAnAudibleClipOfItsLength) {
    int recipes = 0;
    for (const auto& e : fs::directory_iterator(fs::path(IRONWAKE_CONTENT_DIR) / "sounds")) {
        // The file name without its extension is the name the library loads the recipe by.
        const std::string name = e.path().stem().string();
        nlohmann::json recipe;
        ASSERT_TRUE(content::readJsonFile(e.path().string(), recipe)) << name;
        std::unique_ptr<AudioClip> clip = SoundLibrary::loadRecipe(name);
        ASSERT_TRUE(clip) << name;
        const float length = recipe.value("length", 1.0f);
        // A recipe without "length" is held to 1. A looped clip may differ by 0.1, so length 2
        // passes from about 1.9 to 2.1; others may differ by 0.01.
        EXPECT_NEAR(clip->length(), length, recipe.value("loop", false) ? 0.1f : 0.01f) << name;
        EXPECT_GT(peak(*clip), 0.3f) << name;
        EXPECT_LE(peak(*clip), 1.0f) << name;
        ++recipes;
    }
    // An empty folder would skip the loop and pass without this count.
    EXPECT_GT(recipes, 0);
}

} // namespace
} // namespace iw
