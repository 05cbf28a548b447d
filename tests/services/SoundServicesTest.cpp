// The interface sound player, the front-end and game music, the mute switch and button sounds.
#include <gtest/gtest.h>

#include "controls/InputManager.h"
#include "game/TimerUtil.h"
#include "platform/prefs.h"
#include "platform/scenes.h"
#include "services/ClickSound.h"
#include "services/GameMusicScript.h"
#include "services/MusicScript.h"
#include "services/MuteUnmuteWidget.h"
#include "services/SoundEffects.h"
#include "services/SoundWorld.h"

namespace iw {
namespace {

using test::SoundWorld;

// Creating the second instance moves the static instance to it, so the static play calls must
// reach the second object's source and leave the first one's queue empty.
TEST(SoundEffects, ASecondInstanceIsLoggedAndServesAllCalls) {
    SoundWorld w;
    test::LogCapture log;
    SoundEffects* first = w.withSource<SoundEffects>("Sounds");
    EXPECT_FALSE(log.contains("Multiple instances of SoundEffects!"));
    SoundEffects* second = w.withSource<SoundEffects>("More sounds");
    EXPECT_TRUE(log.contains("Multiple instances of SoundEffects!"));
    ASSERT_EQ(SoundEffects::instance.get(), second);
    SoundEffects::play(second->buttonClick2);
    SoundEffects::play(second->buttonClickFail);
    w.hearFrames();
    ASSERT_EQ(w.heard.starts().size(), 2u);
    EXPECT_EQ(w.heard.starts()[0].clip, "button_click2");
    EXPECT_EQ(w.heard.starts()[1].clip, "button_click_fail");
    EXPECT_TRUE(first->audioSource->pendingRequests().empty());
}

TEST(MuteUnmuteWidget, MuteSurvivesARestartAndUnmuteClicks) {
    SoundWorld w;
    w.withSource<SoundEffects>("Sounds");
    auto makeWidget = [] {
        GameObject* o = GameObject::create("MuteUnmuteWidget");
        GameObject* mute = GameObject::create(MuteUnmuteWidget::muteButtonName);
        GameObject* unmute = GameObject::create(MuteUnmuteWidget::unmuteButtonName);
        auto* widget = o->addComponent<MuteUnmuteWidget>();
        widget->muteButton = mute;
        widget->unmuteButton = unmute;
        widget->awake(); // fields are set after creation here; the scene loader binds them first
        return widget;
    };
    MuteUnmuteWidget* widget = makeWidget();
    EXPECT_TRUE(widget->muteButton->activeSelf());
    // A press is just the button's name in this static field; the widget clears it once it has
    // acted, which is checked after the frame.
    InputManager::clickedButton = MuteUnmuteWidget::muteButtonName;
    w.hearFrames();
    EXPECT_TRUE(InputManager::clickedButton.empty());
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_EQ(PlayerPrefs::getInt(MuteUnmuteWidget::mutedKey), 1);

    // A restart: a new store object on the same folder, the output running again.
    for (GameObject* o : {widget->gameObject(), widget->muteButton.get(), widget->unmuteButton.get()})
        Object::destroyImmediate(o);
    // The output must run again before the new widget is made; otherwise the pause checked below
    // could be left over from the first widget rather than restored from the preferences.
    AudioListener::setPause(false);
    w.reopenPrefs();
    MuteUnmuteWidget* again = makeWidget();
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_FALSE(again->muteButton->activeSelf());
    EXPECT_TRUE(again->unmuteButton->activeSelf());
    // Asked for while muted; the last check of the test shows that it is not heard after unmuting
    // either, when "button_click2" sounds instead.
    SoundEffects::play("button_click");
    w.hearFrames();
    EXPECT_TRUE(w.heard.current().empty()) << "nothing is heard while muted";

    InputManager::clickedButton = MuteUnmuteWidget::unmuteButtonName;
    w.hearFrames();
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_TRUE(again->muteButton->activeSelf());
    EXPECT_TRUE(w.heard.hears("button_click2"));
    EXPECT_FALSE(w.heard.hears("button_click"));
}

TEST(GameMusicScript, SoundsOnlyWhilePausedCheckingEvery29thFrame) {
    SoundWorld w;
    GameObject* o = GameObject::create("GameMusic");
    auto* source = o->addComponent<AudioSource>();
    source->clipName = "music_pause";
    source->loop = true;
    source->playOnAwake = true;
    // Starts disabled with playOnAwake set, so the music begins when the script enables the
    // source, not when the object is made.
    source->setEnabled(false);
    o->addComponent<GameMusicScript>();

    TimerUtil::pause();
    // Frames 1 to 28 pass without a check and the 29th sees the pause; after the release, frames
    // 30 to 57 change nothing and the 58th turns the source off.
    w.hearFrames(28);
    EXPECT_FALSE(source->enabled());
    w.hearFrames(1);
    EXPECT_TRUE(source->enabled());
    EXPECT_TRUE(w.heard.hears("music_pause"));

    TimerUtil::release();
    w.hearFrames(28);
    EXPECT_TRUE(source->enabled()) << "the next check is 29 frames after the last";
    w.hearFrames(1);
    EXPECT_FALSE(source->enabled());
    EXPECT_FALSE(w.heard.hears("music_pause"));
}

TEST(MusicScript, TheFirstMusicSurvivesSceneChangesAndLaterCopiesGo) {
    SoundWorld w;
    auto tune = std::make_unique<AudioClip>();
    tune->name = "test_tune";
    tune->samples.assign(22050, 0.3f);
    AudioClip::add(std::move(tune));
    const char* scene = R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "clipName": "test_tune", "loop": true, "playOnAwake": true},
        {"type": "MusicScript"}]}]})";
    // Both scenes hold the same music object, so loading the second one brings in the duplicate
    // that the test is about.
    w.useContent("scenes/front.json", scene);
    w.useContent("scenes/garage.json", scene);
    // The reference is static and outlives a test; left set, it could make the first scene's music
    // look like a later copy. It is cleared again at the end.
    MusicScript::audioSource.reset();

    SceneManager::loadScene("front");
    ASSERT_TRUE(w.runUntilActive("front"));
    w.hearFrames(2);
    Ref<AudioSource> music = MusicScript::audioSource;
    // Must be set here, or two null references would compare equal below and pass.
    ASSERT_TRUE(music);
    SceneManager::loadScene("garage");
    ASSERT_TRUE(w.runUntilActive("garage"));
    w.hearFrames(2);
    EXPECT_EQ(MusicScript::audioSource.get(), music.get()) << "the first music plays on";
    int copies = 0;
    // Counted by name over the whole world: 2 would mean the garage's copy stayed, 0 that the
    // first did not survive the change.
    for (GameObject* o : w.world.allObjects())
        copies += o->name() == "Music" ? 1 : 0;
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(w.heard.hears("test_tune"));

    MusicScript::pause();
    w.hearFrames();
    EXPECT_FALSE(w.heard.hears("test_tune"));
    // Two calls to play after the pause may add one start between them, so the count is compared
    // with its value from before.
    const long before = w.heard.starts().size();
    MusicScript::play();
    MusicScript::play(); // playing already: left as it is
    w.hearFrames();
    EXPECT_TRUE(w.heard.hears("test_tune"));
    EXPECT_EQ(static_cast<long>(w.heard.starts().size()), before + 1);
    MusicScript::audioSource.reset();
}

TEST(ClickSound, PlaysOnItsButtonAndLeavesThePress) {
    SoundWorld w;
    w.withSource<SoundEffects>("Sounds");
    // No button name is set on the component: it answers to the press that bears its own object's
    // name.
    auto* click = GameObject::create("Market_Buy")->addComponent<ClickSound>();
    click->sound = "button_click3";
    InputManager::clickedButton = "Elsewhere";
    w.hearFrames();
    EXPECT_TRUE(w.heard.starts().empty());
    InputManager::clickedButton = "Market_Buy";
    w.hearFrames();
    EXPECT_EQ(InputManager::clickedButton, "Market_Buy");
    ASSERT_EQ(w.heard.starts().size(), 1u);
    EXPECT_EQ(w.heard.starts()[0].clip, "button_click3");
    // The press is static state and this component leaves it in place, unlike the mute widget, so
    // the test clears it for those that follow.
    InputManager::clickedButton.clear();
}

} // namespace
} // namespace iw
