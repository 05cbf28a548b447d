// Audio-clip fields: bound by name from content, missing clips logged with file and path, dumped
// and copied by name.
#include <gtest/gtest.h>

#include "engine/Content.h"
#include "platform/audio.h"
#include "platform/fields.h"
#include "support/TestWorld.h"

using namespace iw;
using iw::test::LogCapture;
using iw::test::TestWorld;

namespace {
// Has both forms of clip field, single pointers and a list, so one component covers binding,
// dumping and copying.
class Splasher : public Component {
public:
    const AudioClip* enterWaterAudio = nullptr;
    const AudioClip* exitWaterAudio = nullptr;
    std::vector<const AudioClip*> hits;
    void visitFields(FieldVisitor& v) override {
        v.field("enterWaterAudio", enterWaterAudio);
        v.field("exitWaterAudio", exitWaterAudio);
        v.field("hits", hits);
    }
};

// The registry takes ownership of the clip, so the pointer is fetched back by name. Tests compare
// these pointers to see whether a field refers to the registered clip itself.
const AudioClip* addClip(const std::string& name) {
    auto clip = std::make_unique<AudioClip>();
    clip->name = name;
    clip->samples.assign(220, 0.5f);
    AudioClip::add(std::move(clip));
    return AudioClip::load(name);
}
} // namespace

TEST(AudioClipFieldTest, ClipsBindByNameAndMissingOnesAreLoggedWithFileAndPath) {
    TestWorld w;
    ComponentRegistry::add<Splasher>("AudioClipFieldTestSplasher");
    const AudioClip* splash = addClip("test_splash_in");
    const AudioClip* thud = addClip("test_thud");
    ASSERT_NE(splash, nullptr);
    GameObject* go = GameObject::create("Viewer");
    auto* s = go->addComponent<Splasher>();
    // Set beforehand so that the failed lookup below has a value to preserve.
    s->exitWaterAudio = thud;

    LogCapture log;
    // Mixes a known name, an unknown one, an explicit null and a number. The string after the JSON
    // is the prefix to which log lines add the field name or list index.
    content::bindFields(*s, nlohmann::json::parse(R"({"enterWaterAudio": "test_splash_in",
                            "exitWaterAudio": "test_no_such_clip", "hits": ["test_thud", null, 4]})"),
                        "scenes/ocean.json: Viewer/components[1]", nullptr);
    EXPECT_EQ(s->enterWaterAudio, splash);
    EXPECT_EQ(s->exitWaterAudio, thud) << "a missing clip leaves the field as it was";
    // Bad entries keep their place, so later indices do not shift.
    ASSERT_EQ(s->hits.size(), 3u);
    EXPECT_EQ(s->hits[0], thud);
    EXPECT_EQ(s->hits[1], nullptr);
    EXPECT_TRUE(log.contains("scenes/ocean.json: Viewer/components[1]/exitWaterAudio: no audio clip "
                             "'test_no_such_clip'"));
    EXPECT_TRUE(log.contains("scenes/ocean.json: Viewer/components[1]/hits[2]: expected an audio clip name"));

    // Cleared to show that an empty field is dumped as null, not as an empty name.
    s->exitWaterAudio = nullptr;
    const nlohmann::json dumped = content::dumpFields(*s, go);
    EXPECT_EQ(dumped["enterWaterAudio"], "test_splash_in");
    EXPECT_TRUE(dumped["exitWaterAudio"].is_null());
    EXPECT_EQ(dumped["hits"][0], "test_thud");

    GameObject* copy = Object::instantiate(go, Vector3(0), Rotations::identity());
    auto* c = copy->getComponent<Splasher>();
    // The copy points to the same registered clips and does not duplicate them.
    EXPECT_EQ(c->enterWaterAudio, splash);
    EXPECT_EQ(c->exitWaterAudio, nullptr);
    EXPECT_EQ(c->hits, s->hits);
}
