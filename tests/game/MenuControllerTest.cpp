/*
 * Tests what page controllers share: the current instance and page calls made by name after a
 * delay. A small controller records the operations that run, in order, and registers them so that
 * invokeMethod can find them by their strings. The tests schedule calls, move game time forward
 * and compare the record, including while the game is paused and after the controller is disabled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/TimerUtil.h"
#include "hud/MenuController.h"
#include "support/TestWorld.h"

namespace iw {
namespace {

/// A page controller of the test's own, with two page operations callable by name.
class PagesController : public MenuController<PagesController> {
public:
    void openWinMenu() { opened.push_back("openWinMenu"); }
    void openDeathMenu() { opened.push_back("openDeathMenu"); }
    std::vector<std::string> opened;

    // The strings here are the names passed to invokeMethod. SetUp runs this before each test, so
    // registering the same type again has to be harmless.
    static void registerType() {
        ComponentRegistry::add<PagesController>("PagesController")
            .method("openWinMenu", &PagesController::openWinMenu)
            .method("openDeathMenu", &PagesController::openDeathMenu);
    }
};

class MenuControllerTest : public ::testing::Test {
protected:
    void SetUp() override { PagesController::registerType(); }
    PagesController* controller(const std::string& name = "Menu") {
        return GameObject::create(name)->addComponent<PagesController>();
    }
    test::TestWorld w;
};

TEST_F(MenuControllerTest, InstanceIsTheControllerCreatedMostRecently) {
    PagesController* first = controller("First");
    EXPECT_EQ(PagesController::instance(), first);
    PagesController* second = controller("Second");
    EXPECT_EQ(PagesController::instance(), second);
    Object::destroyImmediate(second->gameObject());
    // Destroying the current controller leaves no instance; the first one is still alive but does
    // not take over again.
    EXPECT_EQ(PagesController::instance(), nullptr);
}

TEST_F(MenuControllerTest, PageCallWaitsForItsDelayInGameTime) {
    PagesController* menu = controller();
    menu->invokeMethod("openWinMenu", 4);
    w.seconds(3.9);
    EXPECT_TRUE(menu->opened.empty());
    // 3.9 + 0.2 = 4.1 seconds, just past the delay of 4.
    w.seconds(0.2);
    EXPECT_EQ(menu->opened, std::vector<std::string>{"openWinMenu"});
}

TEST_F(MenuControllerTest, PageCallScheduledWhilePausedRunsOnlyAfterTimeResumes) {
    PagesController* menu = controller();
    TimerUtil::pause();
    menu->invokeMethod("openDeathMenu", 1);
    // Five seconds of frames pass, yet the delay of one second does not shrink, because it counts
    // game time.
    w.seconds(5);
    EXPECT_TRUE(menu->opened.empty());
    TimerUtil::release();
    w.seconds(1.1);
    EXPECT_EQ(menu->opened, std::vector<std::string>{"openDeathMenu"});
}

TEST_F(MenuControllerTest, TwoPendingCallsWithDifferentNamesBothRun) {
    PagesController* menu = controller();
    menu->invokeMethod("openDeathMenu", 0.5f);
    menu->invokeMethod("openWinMenu", 0.2f);
    w.seconds(1);
    // Calls run in the order they fall due, 0.2 before 0.5, not in the order they were scheduled.
    EXPECT_EQ(menu->opened, (std::vector<std::string>{"openWinMenu", "openDeathMenu"}));
}

TEST_F(MenuControllerTest, DisabledControllerLosesItsWaitingPageCalls) {
    PagesController* menu = controller();
    menu->invokeMethod("openWinMenu", 0.5f);
    // Disabling drops the waiting call. The second that follows is twice the delay, so a surviving
    // call would have shown.
    menu->setEnabled(false);
    w.seconds(1);
    EXPECT_TRUE(menu->opened.empty());
}

} // namespace
} // namespace iw
