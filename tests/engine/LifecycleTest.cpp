// Hooks, execution order, activity, destruction, timed calls and routines on small scenes.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/time.h"
#include "support/TestWorld.h"

using namespace iw;
using iw::test::LogCapture;
using iw::test::TestWorld;

namespace {

// Points at the running fixture's journal and is null otherwise, in which case hooks leave no
// trace.
std::vector<std::string>* g_journal = nullptr;

void note(const std::string& who, const std::string& what) {
    if (g_journal) g_journal->push_back(who + "." + what);
}

/// Writes every hook it receives into the journal, prefixed by its label.
class Recorder : public Component {
public:
    std::string label = "r";
    int ticks = 0;
    void awake() override { note(label, "awake"); }
    void onEnable() override { note(label, "onEnable"); }
    void start() override { note(label, "start"); }
    void update() override { note(label, "update"); }
    void lateUpdate() override { note(label, "lateUpdate"); }
    void fixedUpdate() override { note(label, "fixedUpdate"); }
    void onDisable() override { note(label, "onDisable"); }
    void onDestroy() override { note(label, "onDestroy"); }
    void tick() {
        ++ticks;
        note(label, "tick");
    }
    void visitFields(FieldVisitor& v) override { v.field("label", label); }
};

// Behaves exactly like its base. It is a type of its own so that it can be registered with another
// execution order.
class EarlyRecorder : public Recorder {};

/// Runs routines of each kind of wait.
class Waiter : public Component {
public:
    std::vector<std::string> log;
    bool flag = false;
    // Each entry carries the frame number, which shows both the order of the resumptions and
    // whether two of them fell in the same frame.
    Routine frames() {
        log.push_back("begin@" + std::to_string(Time::frameCount()));
        co_await nextFrame();
        log.push_back("next@" + std::to_string(Time::frameCount()));
        co_await endOfFrame();
        log.push_back("end@" + std::to_string(Time::frameCount()));
    }
    Routine seconds() {
        co_await waitForSeconds(1.0f);
        log.push_back("1s@" + std::to_string(Time::time()));
    }
    Routine until() {
        // The condition reads the flag through this, so the component has to outlive the wait.
        co_await waitUntil([this] { return flag; });
        log.push_back("flag");
    }
    // Never returns by itself; it ends when it is stopped by name or its object is deactivated.
    // Each resumption leaves one entry, and starting it leaves none.
    Routine forever() {
        for (;;) {
            co_await nextFrame();
            log.push_back("tick");
        }
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A base class has to be registered before the classes derived from it, so Recorder comes
        // before EarlyRecorder. Since this runs before each test, the same names are registered
        // again and again.
        ComponentRegistry::add<Recorder>("Recorder").method("tick", &Recorder::tick);
        ComponentRegistry::add<EarlyRecorder, Recorder>("EarlyRecorder").order(-10);
        ComponentRegistry::add<Waiter>("Waiter").routine("forever", &Waiter::forever);
        g_journal = &journal;
    }
    // The journal is declared after the world and is therefore destroyed before it. Without this
    // reset, hooks running while the world is torn down would write into a dead vector.
    void TearDown() override { g_journal = nullptr; }

    // Picks the entries that end in the given text, in their original order. The leading dot in
    // ".update" makes it match the hook's full name, so "a.update" is taken and "a.fixedUpdate" is
    // not.
    std::vector<std::string> only(const std::string& what) const {
        std::vector<std::string> out;
        for (auto& j : journal)
            if (j.size() > what.size() && j.compare(j.size() - what.size(), what.size(), what) == 0) out.push_back(j);
        return out;
    }

    TestWorld w;
    std::vector<std::string> journal;
};

TEST_F(LifecycleTest, HooksRunInFrameOrderAndStartOnceBeforeTheFirstUpdate) {
    auto* go = GameObject::create("A");
    auto* a = go->addComponent<Recorder>();
    a->label = "a";
    auto* b = go->addComponent<Recorder>();
    b->label = "b";
    // awake and onEnable run when a component is added to an active object (labels set afterwards).
    journal.clear();
    w.frame();
    // The loop finishes a phase for both components before it begins the next, and within a phase
    // they run in the order they were added.
    std::vector<std::string> expected = {"a.start",     "b.start",      "a.fixedUpdate", "b.fixedUpdate",
                                         "a.update",    "b.update",     "a.lateUpdate",  "b.lateUpdate"};
    EXPECT_EQ(journal, expected); // one fixed step of 0.02 s fits in the first 0.025 s frame
    journal.clear();
    w.frame();
    EXPECT_TRUE(only(".start").empty());
    EXPECT_EQ(only(".update").size(), 2u);
}

TEST_F(LifecycleTest, InactiveObjectsAwakeOnFirstActivationAndGetNoHooksBefore) {
    auto* go = GameObject::create("Sleeper");
    // Has to come before the component is added, because adding to an active object calls awake
    // and onEnable at once.
    go->setActive(false);
    auto* r = go->addComponent<Recorder>();
    w.frame(3);
    EXPECT_TRUE(journal.empty());
    go->setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.awake", "r.onEnable"}));
    journal.clear();
    w.frame();
    EXPECT_EQ(only(".start").size(), 1u);
    // Switching off and on again brings onDisable and onEnable but no second awake. The journal
    // was cleared after the first one, so a count of zero is right.
    go->setActive(false);
    go->setActive(true);
    EXPECT_EQ(only(".awake").size(), 0u) << "awake runs once";
    EXPECT_EQ(only(".onDisable").size(), 1u);
    r->setEnabled(false);
    // Drops the onDisable that disabling has just written, so the journal shows only what the
    // frames add.
    journal.clear();
    w.frame(2);
    EXPECT_TRUE(journal.empty()) << "a disabled component gets no hooks";
}

TEST_F(LifecycleTest, ChildActivityFollowsTheParent) {
    auto* parent = GameObject::create("P");
    auto* child = GameObject::create("C");
    child->transform()->setParent(parent->transform());
    child->addComponent<Recorder>()->label = "c";
    // Only the parent's own flag changes. The child keeps its flag, and its activity in the
    // hierarchy is worked out from both.
    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(GameObject::find("C"), nullptr) << "find sees active objects only";
    journal.clear();
    w.frame();
    EXPECT_TRUE(journal.empty());
    parent->setActive(true);
    EXPECT_EQ(GameObject::find("C"), child);
    // A path with a slash names the parent first, then the child.
    EXPECT_EQ(GameObject::find("P/C"), child);
}

TEST_F(LifecycleTest, ExecutionOrderPutsLowerOrdersFirstInEveryPhase) {
    // The object with the default order is created first, so creation order alone would put it
    // ahead. The order of -10 is what moves the other one forward.
    auto* go = GameObject::create("A");
    go->addComponent<Recorder>()->label = "late";
    GameObject::create("B")->addComponent<EarlyRecorder>()->label = "early";
    journal.clear();
    w.frame();
    auto updates = only(".update");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0], "early.update");
    EXPECT_EQ(updates[1], "late.update");
}

TEST_F(LifecycleTest, DestructionIsDeferredAndReferencesTurnNull) {
    auto* a = GameObject::create("A");
    auto* child = GameObject::create("Child");
    child->transform()->setParent(a->transform());
    auto* rec = child->addComponent<Recorder>();
    // One reference each to an object, a component of its child and the child's transform: all
    // three kinds must turn null when the parent is destroyed.
    Ref<GameObject> ra(a);
    Ref<Recorder> rrec(rec);
    Ref<Transform> rt(child->transform());
    w.frame();
    Object::destroy(a);
    EXPECT_TRUE(ra) << "still there until the end of the frame";
    // The object counts as dead from the call on, although the references still reach it until the
    // frame ends.
    EXPECT_FALSE(a->isAlive());
    journal.clear();
    w.frame();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rrec);
    EXPECT_FALSE(rt);
    // The recorder sits on the child, so this shows that destroying a parent takes its children
    // along and calls their hook once.
    EXPECT_EQ(only(".onDestroy").size(), 1u);
    EXPECT_EQ(only(".update").size(), 0u) << "an object being destroyed gets no more updates";
    Object::destroy(ra.get()); // null is ignored
}

/// Destroys every other Killer in its update: the frame must survive the changes.
class Killer : public Component {
public:
    // References rather than plain pointers, so that entries turn null once their object is gone
    // and can be skipped.
    static std::vector<Ref<GameObject>> all;
    int updates = 0;
    void update() override {
        ++updates;
        for (auto& r : all)
            if (r && r.get() != gameObject()) Object::destroy(r.get());
        // Adds to the component lists while the frame is walking through them. The new killer is
        // not entered in the shared list, so the others leave it alone.
        GameObject::create("spawned")->addComponent<Killer>();
    }
};
std::vector<Ref<GameObject>> Killer::all;

TEST_F(LifecycleTest, DestroyingAndCreatingWhileIteratingIsSafe) {
    // The list is static and would otherwise keep entries from an earlier run in the same process.
    Killer::all.clear();
    for (int i = 0; i < 5; ++i) {
        auto* g = GameObject::create("k" + std::to_string(i));
        g->addComponent<Killer>();
        Killer::all.emplace_back(g);
    }
    w.frame();
    int alive = 0;
    for (auto& r : Killer::all) alive += r ? 1 : 0;
    // The count depends on two rules: killers already marked for destruction are not updated, and
    // one created in this frame waits for a later one. If either ran now, it would destroy the
    // first killer too and leave 0.
    EXPECT_EQ(alive, 1) << "the first killer destroyed the other four at the end of the frame";
    // With nothing left to destroy, the surviving and the spawned killers go on creating others
    // for two more frames.
    Killer::all.clear();
    w.frame(2);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    Ref<GameObject> g(GameObject::create("G"));
    Object::destroy(g.get(), 1.0f);
    // The object is still there after 0.9 s and gone after 1.1 s, on either side of the delay of 1
    // s.
    w.seconds(0.9);
    EXPECT_TRUE(g);
    w.seconds(0.2);
    EXPECT_FALSE(g);
}

TEST_F(LifecycleTest, TimedCallsRunInGameTimeAndKeepFiringWhileDisabled) {
    auto* go = GameObject::create("T");
    auto* r = go->addComponent<Recorder>();
    r->invoke("tick", 0.5f);
    EXPECT_TRUE(r->isInvoking("tick"));
    // At 0.45 s the call is not yet due; the next 0.1 s takes the time past 0.5 s.
    w.seconds(0.45);
    EXPECT_EQ(r->ticks, 0);
    w.seconds(0.1);
    EXPECT_EQ(r->ticks, 1);
    EXPECT_FALSE(r->isInvoking("tick"));

    r->invokeRepeating("tick", 0.0f, 0.25f);
    r->setEnabled(false);
    go->setActive(false);
    w.seconds(1.0);
    // One tick came from the single call. The repeating one starts at once and fires at about 0,
    // 0.25, 0.5 and 0.75 s, so at least 1 + 4 = 5. A tick right at 1 s may or may not fall inside.
    EXPECT_GE(r->ticks, 5) << "disabled and inactive do not stop timed calls";
    r->cancelInvoke("tick");
    int after = r->ticks;
    w.seconds(1.0);
    EXPECT_EQ(r->ticks, after);
}

TEST_F(LifecycleTest, TimeScaleZeroFreezesTimedCallsAndWaits) {
    auto* r = GameObject::create("T")->addComponent<Recorder>();
    auto* wt = r->gameObject()->addComponent<Waiter>();
    r->invoke("tick", 0.1f);
    wt->startCoroutine(wt->seconds());
    // Set after both waits have begun, so it shows that waits already running stop as well.
    // Afterwards 1.1 s of game time is enough for the call at 0.1 s and the routine's 1 s.
    Time::setTimeScale(0);
    w.seconds(3);
    EXPECT_EQ(r->ticks, 0);
    EXPECT_TRUE(wt->log.empty());
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    Time::setTimeScale(1);
    w.seconds(1.1);
    EXPECT_EQ(r->ticks, 1);
    EXPECT_EQ(wt->log.size(), 1u);
}

// Time reads the frame time of whichever world is current, through every way a world becomes or
// stops being current.
TEST_F(LifecycleTest, TheFrameTimeIsTheCurrentWorlds) {
    w.frame();
    EXPECT_FLOAT_EQ(Time::deltaTime(), float(TestWorld::kFrame));
    {
        // Constructing a world makes it the current one, and it reads zero until its own first
        // step.
        World other;
        EXPECT_EQ(Time::deltaTime(), 0.0f) << "a new world is current before its first frame";
        other.step(0.05);
        EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
        // Switching back and forth must bring up each world's own last frame time, not the one
        // stepped most recently.
        w.world.makeCurrent();
        EXPECT_FLOAT_EQ(Time::deltaTime(), float(TestWorld::kFrame));
        // Makes the inner world current again, so that the end of the block destroys a world that
        // is in use and the earlier one has to take over.
        other.makeCurrent();
        EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    }
    EXPECT_FLOAT_EQ(Time::deltaTime(), float(TestWorld::kFrame)) << "the world before it is current again";
}

TEST_F(LifecycleTest, TimedCallsEndWithTheObjectAndUnknownNamesAreLoggedAndIgnored) {
    LogCapture log;
    auto* r = GameObject::create("T")->addComponent<Recorder>();
    r->invoke("noSuchMethod", 0.1f);
    // A name the registry does not know leaves no pending call behind, only a log line.
    EXPECT_TRUE(log.contains("noSuchMethod"));
    EXPECT_FALSE(r->isInvoking("noSuchMethod"));
    r->invokeRepeating("tick", 0.1f, 0.1f);
    // Destroyed before the first 0.1 s has passed, so not even one tick may appear.
    Object::destroy(r->gameObject());
    w.seconds(1);
    EXPECT_TRUE(only(".tick").empty());
}

TEST_F(LifecycleTest, SendMessageReachesEveryComponentThatKnowsTheName) {
    auto* go = GameObject::create("M");
    auto* a = go->addComponent<Recorder>();
    auto* b = go->addComponent<EarlyRecorder>();
    // This class has no method called tick; the message passes it by without disturbing the other
    // two.
    go->addComponent<Waiter>();
    go->sendMessage("tick");
    EXPECT_EQ(a->ticks, 1);
    EXPECT_EQ(b->ticks, 1) << "a derived class inherits its base's names";
    LogCapture log;
    // With true as the second argument, a message that no component takes is logged.
    go->sendMessage("nobodyHasThis", true);
    EXPECT_TRUE(log.contains("nobodyHasThis"));
}

TEST_F(LifecycleTest, RoutinesResumeInTheirPhases) {
    auto* wt = GameObject::create("W")->addComponent<Waiter>();
    w.frame(); // frame 1
    // The count is 1 here, so the first entry reads begin@1. The next frame resumes the routine
    // twice, once for the next frame and once for its end, and both entries carry 2.
    wt->startCoroutine(wt->frames());
    ASSERT_EQ(wt->log.size(), 1u) << "runs at once up to its first wait";
    EXPECT_EQ(wt->log[0], "begin@1");
    w.frame(); // frame 2: next frame, then end of the same frame
    EXPECT_EQ(wt->log, (std::vector<std::string>{"begin@1", "next@2", "end@2"}));

    wt->startCoroutine(wt->until());
    // While the flag is false the condition is not met, so the log stays at the three entries of
    // the first routine.
    w.frame(3);
    EXPECT_EQ(wt->log.size(), 3u);
    wt->flag = true;
    w.frame();
    EXPECT_EQ(wt->log.back(), "flag");
}

TEST_F(LifecycleTest, RoutinesStopWithDeactivationAndDoNotStartOnInactiveObjects) {
    auto* go = GameObject::create("W");
    auto* wt = go->addComponent<Waiter>();
    auto id = wt->startCoroutine("forever");
    EXPECT_TRUE(id.valid());
    w.frame(3);
    // One entry for each frame. The start itself added none, because the routine waits before it
    // writes.
    EXPECT_EQ(wt->log.size(), 3u);
    go->setActive(false);
    // Activating the object again does not revive the routine; it has to be started anew.
    go->setActive(true);
    w.frame(3);
    EXPECT_EQ(wt->log.size(), 3u) << "deactivation stopped it";
    go->setActive(false);
    // The returned id is how a caller learns that nothing was started on an inactive object.
    EXPECT_FALSE(wt->startCoroutine("forever").valid());
    go->setActive(true);
    wt->startCoroutine("forever");
    w.frame(2);
    wt->stopCoroutine("forever");
    w.frame(2);
    // Three entries from the first run and two from the second. The two frames after the stop add
    // nothing.
    EXPECT_EQ(wt->log.size(), 5u);
}

TEST_F(LifecycleTest, FixedStepsFollowGameTimeWithTheCapPerFrame) {
    auto* r = GameObject::create("F")->addComponent<Recorder>();
    (void)r;
    // One step of 0.02 s fits in this frame of 0.025 s, and the remaining 0.005 s is carried over.
    w.frame();
    journal.clear();
    w.world.step(1.0); // a long frame: at most 0.333 s of steps
    // The capped 0.333 s and the 0.005 s carried over make 0.338 s, which holds 16 whole steps of
    // 0.02 s.
    EXPECT_EQ(only(".fixedUpdate").size(), 16u);
    journal.clear();
    Time::setTimeScale(0);
    w.frame(5);
    EXPECT_TRUE(only(".fixedUpdate").empty());
    Time::setTimeScale(1);
    journal.clear();
    w.seconds(1.0);
    // One second holds 50 steps. The margin of one allows for the remainder carried in or out.
    EXPECT_NEAR(static_cast<double>(only(".fixedUpdate").size()), 50.0, 1.0);
}

/// Destroys its own object at once in its update, or deactivates it from a routine's condition.
class SelfRemover : public Component {
public:
    // Static, so that updates can still be counted after the component that made them is gone.
    static int updates;
    bool removeNow = false;
    void update() override {
        ++updates;
        // The component is destroyed inside its own method, so nothing after this line may touch
        // its members.
        if (removeNow) Object::destroyImmediate(gameObject());
    }
    Routine vanishWhileWaiting() {
        co_await waitUntil([this] {
            // Deactivation stops the routine while its condition is still being evaluated. The
            // true returned next must not resume it, or the count below would rise.
            gameObject()->setActive(false);
            return true;
        });
        ++updates;
    }
};
int SelfRemover::updates = 0;

/// Leaves something behind when it goes.
class Litterer : public Component {
public:
    // Creates an object while others are being destroyed. The new object carries no Litterer, so
    // the chain ends after one round.
    void onDestroy() override { GameObject::create("litter"); }
};

TEST_F(LifecycleTest, DestroyingAtOnceInsideAnUpdateLeavesTheOtherUpdatesOfTheFrame) {
    SelfRemover::updates = 0;
    for (int i = 0; i < 3; ++i)
        GameObject::create("s")->addComponent<SelfRemover>()->removeNow = i == 0;
    w.frame();
    EXPECT_EQ(SelfRemover::updates, 3);
    w.frame();
    // The first three updates plus one from each of the two that remain.
    EXPECT_EQ(SelfRemover::updates, 5);
}

TEST_F(LifecycleTest, DestroyingTwiceOrAtOnceAfterADeferredDestroyIsHarmless) {
    Ref<GameObject> a(GameObject::create("A")), b(GameObject::create("B"));
    b->transform()->setParent(a->transform());
    // The child is marked before its parent, whose destruction then covers it a second time. The
    // parent is marked twice and finally removed at once.
    Object::destroy(b.get());
    Object::destroy(a.get());
    Object::destroy(a.get());
    Object::destroyImmediate(a.get());
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    // Whatever the deferred calls left queued is worked off here, after both objects have already
    // gone.
    w.frame(2);
}

TEST_F(LifecycleTest, AChildTakenOffADestroyedParentStillGoesAtTheEndOfTheFrame) {
    auto* parent = GameObject::create("P");
    auto* child = GameObject::create("C");
    child->transform()->setParent(parent->transform());
    child->addComponent<Recorder>()->label = "c";
    Ref<GameObject> rc(child);
    Object::destroy(parent);
    // Destroying the parent has already claimed its children, so taking the child off afterwards
    // does not save it.
    child->transform()->setParent(nullptr);
    journal.clear();
    w.frame();
    EXPECT_FALSE(rc);
    // Comparing the whole list also shows that the hook ran exactly once.
    EXPECT_EQ(only(".onDestroy"), (std::vector<std::string>{"c.onDestroy"}));
}

TEST_F(LifecycleTest, ARoutineWhoseConditionDeactivatesItsObjectJustStops) {
    SelfRemover::updates = 0;
    auto* s = GameObject::create("S")->addComponent<SelfRemover>();
    // Keeps update from adding to the counter, so only the line after the wait could raise it.
    // Disabling the component does not keep its routine from starting.
    s->setEnabled(false);
    s->startCoroutine(s->vanishWhileWaiting());
    w.frame(2);
    // Proves that the condition was evaluated; otherwise the zero below could also mean that the
    // routine never ran.
    EXPECT_FALSE(s->gameObject()->activeSelf());
    EXPECT_EQ(SelfRemover::updates, 0);
}

TEST_F(LifecycleTest, ClearingTheWorldAlsoRemovesWhatOnDestroyHooksCreate) {
    for (int i = 0; i < 20; ++i)
        GameObject::create("L")->addComponent<Litterer>();
    // Destroying the 20 objects creates up to 20 new ones on the way, so a single pass over the
    // objects present at the start would leave litter behind.
    w.world.clear();
    EXPECT_TRUE(w.world.allObjects().empty());
}

} // namespace

namespace {
/// Has only start: the frame loop must still start it.
class StartOnly : public Component {
public:
    int starts = 0;
    void start() override { ++starts; }
};

TEST(LifecycleStartTest, AComponentWithoutPerFrameHooksIsStillStarted) {
    ComponentRegistry::add<StartOnly>("StartOnly");
    TestWorld w;
    auto* s = GameObject::create("S")->addComponent<StartOnly>();
    w.frame(3);
    // Three frames have passed, so this shows both that start was called and that it was not
    // repeated.
    EXPECT_EQ(s->starts, 1);
}
} // namespace
