// Content that is malformed on purpose: names the file system refuses, objects nested without end.
#include <fstream>
#include <gtest/gtest.h>

#include "platform/resources.h"
#include "platform/scenes.h"
#include "support/TestWorld.h"

using namespace iw;
using iw::test::LogCapture;
using iw::test::TempDir;
using iw::test::TestWorld;

namespace {

TEST(ContentNames, NamesLongerThanAFileNameAreRefusedWithALogLineAndNoException) {
    TestWorld w;
    // Most file systems cap a single name at 255 bytes, so 300 characters cannot name a real file
    // or folder.
    const std::string longName(300, 'x');
    struct Case {
        const char* what;
        std::function<bool()> found;
    };
    const Case cases[] = {
        {"template", [&] { return Resources::load("Ships/" + longName) != nullptr; }},
        {"sprite", [&] { return Resources::loadSprite(longName) != nullptr; }},
        {"sprite folder", [&] { return !Resources::loadAllSprites(longName).empty(); }},
        {"scene", [&] { return SceneManager::sceneExists(longName); }},
        {"background scene", [&] { return SceneManager::loadSceneAsync(longName) != nullptr; }},
        {"scene now", [&] {
             // The switch takes effect in a frame, not in the call. The case therefore steps once
             // before it asks which scene is active.
             SceneManager::loadScene(longName);
             w.frame();
             return SceneManager::activeSceneName() == longName;
         }},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps a line logged by one loader from satisfying the
        // check on the next.
        LogCapture log;
        // Starts as true so that a call that throws, and so never assigns, also fails the check
        // below.
        bool found = true;
        EXPECT_NO_THROW(found = c.found()) << c.what;
        EXPECT_FALSE(found) << c.what;
        EXPECT_TRUE(log.contains("longer than")) << c.what;
    }
}

/// A content folder with one scene of `depth` objects, each the only child of the one before.
void writeNestedScene(const TempDir& content, const std::string& name, int depth) {
    std::filesystem::create_directories(content.path() / "scenes");
    std::ofstream out(content.path() / "scenes" / (name + ".json"));
    out << R"({"objects": [)";
    // Depth 2 gives {"objects": [{"name": "level", "children": [{"name": "level", "children":
    // []}]}]}. The second loop closes what this one opened, so the JSON stays well formed at
    // whatever depth.
    for (int i = 0; i < depth; ++i) out << R"({"name": "level", "children": [)";
    for (int i = 0; i < depth; ++i) out << "]}";
    out << "]}";
}

TEST(ContentNesting, ObjectsNestedTooDeeplyAreCutAndFilesNestedWithoutEndRefusedWithOneLogLine) {
    struct Case {
        int depth;
        std::size_t fewest, most;
        const char* line;
    };
    // Each object adds two JSON levels, itself and its children array. Depth 200 makes 2 + 2 * 200
    // = 402 levels, which passes the reader's 512 and leaves the cut to the builder.
    const Case cases[] = {
        {200, 100, 100, "nested more than 100 objects deep"}, // read, then cut while building
        {50'000, 0, 0, "nested deeper than 512 levels"},      // refused as it is read
    };
    for (const Case& c : cases) {
        TempDir content;
        writeNestedScene(content, "abyss", c.depth);
        TestWorld w;
        Resources::setContentRoot(content.str());
        LogCapture log;
        SceneManager::loadScene("abyss");
        w.frame();
        // The content root is shared by the whole process. It goes back before the temporary
        // folder is removed at the end of the pass.
        Resources::setContentRoot(IRONWAKE_CONTENT_DIR);
        // The scene becomes active even when its file was refused; it is then simply empty.
        EXPECT_EQ(SceneManager::activeSceneName(), "abyss") << c.depth;
        const std::size_t objects = w.world.allObjects().size();
        EXPECT_GE(objects, c.fewest) << c.depth;
        EXPECT_LE(objects, c.most) << c.depth;
        int lines = 0;
        // Adds one for each log line that holds the text, so a warning repeated for every object
        // cut off would fail the check for exactly one.
        for (const std::string& l : log.lines()) lines += l.find(c.line) != std::string::npos;
        EXPECT_EQ(lines, 1) << c.depth;
    }
}

} // namespace
