/*
 * Tests the ways scenes and resource objects come into the game: direct loading, restarting, the
 * intro's two-step load and the delayed resource loader. The fixture writes small JSON scenes into
 * the world's content folder, and the tests then load them by name. Since scenes are read on a
 * background thread, tests run frames until a condition holds instead of checking right after the
 * call. Weak references show whether objects of the previous scene are gone.
 */
#include <gtest/gtest.h>

#include "GameWorld.h"
#include "game/IntroLoader.h"
#include "game/ResourceLoaderScript.h"
#include "game/SceneLoaderScript.h"
#include "platform/scenes.h"

namespace iw {
namespace {

constexpr const char* kHarbour = R"({"objects": [{"name": "Harbour marker"}]})";
constexpr const char* kBattleWorld = R"({"objects": [{"name": "Battle marker"}]})";
// loaderHolder and loaderIcon are paths from the scene's root object, so they must match the names
// of the nested children below.
constexpr const char* kIntro = R"({"objects": [{
  "name": "Intro",
  "components": [{"type": "IntroLoader", "sceneToLoad": "harbour", "loaderHolder": "Intro/LoaderHolder",
                  "loaderIcon": "Intro/LoaderHolder/Icon", "speed": 90}],
  "children": [{"name": "LoaderHolder", "children": [{"name": "Icon"}]}]
}]})";

class SceneLoadingTest : public ::testing::Test {
protected:
    // Both target scenes are on disk before a test asks for one by name.
    void SetUp() override {
        w.useContent("scenes/harbour.json", kHarbour);
        w.useContent("scenes/Ocean-Battle.json", kBattleWorld);
    }
    /// An intro scene whose loader brings in `harbour`, loaded and running.
    IntroLoader* intro() {
        w.useContent("scenes/intro-test.json", kIntro);
        SceneManager::loadScene("intro-test");
        // Loading finishes some frames later. A scene that does not become active in time gives
        // null, which callers assert on.
        if (!w.runUntilActive("intro-test")) return nullptr;
        GameObject* go = GameObject::find("Intro");
        return go ? go->getComponent<IntroLoader>() : nullptr;
    }

    test::GameWorld w;
};

TEST_F(SceneLoadingTest, LoadingReportsThePageViewAndReplacesTheScene) {
    GameObject* old = GameObject::create("Old object");
    // The reference turns false once the object is destroyed, whereas the raw pointer would
    // dangle.
    Ref<GameObject> oldRef(old);
    SceneLoaderScript::loadScene("harbour");
    // The page view is recorded by the call itself, before the scene has been read.
    EXPECT_EQ(w.events("page view: harbour"), 1);
    ASSERT_TRUE(w.runUntilActive("harbour"));
    w.frame();
    EXPECT_NE(GameObject::find("Harbour marker"), nullptr);
    EXPECT_FALSE(oldRef);
}

TEST_F(SceneLoadingTest, RestartReportsTheActiveSceneAndLoadsItAgain) {
    SceneLoaderScript::loadScene("Ocean-Battle");
    ASSERT_TRUE(w.runUntilActive("Ocean-Battle"));
    Ref<GameObject> first(GameObject::find("Battle marker"));
    ASSERT_TRUE(first);

    SceneLoaderScript::restartScene();
    // The active scene has the same name before and after a restart, so waiting for the name would
    // end at once. The old marker's disappearance is the sign that the reload happened.
    ASSERT_TRUE(w.runUntil([&] { return !first; }));

    // One page view for the first load and one for the restart.
    EXPECT_EQ(w.events("page view: Ocean-Battle"), 2);
    EXPECT_FALSE(first);
    EXPECT_NE(GameObject::find("Battle marker"), nullptr);
    EXPECT_EQ(SceneManager::activeSceneName(), "Ocean-Battle");
}

TEST_F(SceneLoadingTest, IntroStaysUntilTheAnimationEnablesTheLoadedScene) {
    IntroLoader* loader = intro();
    ASSERT_NE(loader, nullptr);
    Ref<GameObject> holder = loader->loaderHolder;
    // The scene file does not mark the holder inactive, so the loader has hidden it by now.
    EXPECT_FALSE(holder->activeSelf());

    loader->LoadSceneAfterAnimation();
    // The load is held back: after three seconds it is still not done and the intro is still
    // there, until EnableScene lets it through.
    w.seconds(3);
    ASSERT_NE(loader->asyncLoad, nullptr);
    EXPECT_NE(SceneManager::activeSceneName(), "harbour");
    EXPECT_NE(GameObject::find("Intro"), nullptr);
    EXPECT_FALSE(loader->asyncLoad->isDone());

    loader->EnableScene();
    EXPECT_TRUE(holder->activeSelf());
    ASSERT_TRUE(w.runUntilActive("harbour"));
    EXPECT_EQ(GameObject::find("Intro"), nullptr);
}

TEST_F(SceneLoadingTest, EnableRightAfterLoadShowsTheSceneAsSoonAsItIsRead) {
    IntroLoader* loader = intro();
    ASSERT_NE(loader, nullptr);
    loader->LoadSceneAfterAnimation();
    // This comes before any frame has run, so the permission has to be kept until the scene has
    // been read.
    loader->EnableScene();
    EXPECT_TRUE(w.runUntilActive("harbour"));
}

TEST_F(SceneLoadingTest, ResourceObjectAppearsShortlyAfterTheStartAndGoesWithItsLoader) {
    w.useContent("templates/Other/Buoy.json", R"({"name": "Buoy"})");
    GameObject* go = GameObject::create("Loader");
    // The template lies in the Other folder but is named without it; the loader finds the folder
    // itself.
    go->addComponent<ResourceLoaderScript>()->resourceName = "Buoy";
    w.seconds(0.15);
    EXPECT_EQ(GameObject::find("Buoy(Clone)"), nullptr);
    // Time is now about 0.25 seconds. The object was absent at 0.15, so it appears between the
    // two.
    w.seconds(0.1);
    Ref<GameObject> buoy(GameObject::find("Buoy(Clone)"));
    ASSERT_TRUE(buoy);

    Object::destroy(go);
    // Object::destroy is deferred, so frames must run before the loader and its object are gone.
    w.frame(2);
    EXPECT_FALSE(buoy);
}

} // namespace
} // namespace iw
