#pragma once
// The world: every scene object, the frame loop, timed calls, routines, deferred destruction and
// scene switching. One world is current at a time; the program has one, each test makes its own.
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "engine/PhysicsBackend.h"
#include "platform/engine.h"

namespace iw {

class SceneLoad;

namespace detail {
/// A mistake in the program itself (not in content or data): says what was forgotten and stops.
/// On in every build, so that a registration slip cannot pass silently.
[[noreturn]] void programmerError(const std::string& what);
/// Stops with a programmer error when c's class was never registered but is called by `name`.
void requireRegistered(const Component& c, const std::string& name);

struct TimedCall {
    double due = 0;
    float rate = 0;
    bool repeating = false;
    bool cancelled = false;
    unsigned long sequence = 0;
    std::string name;
    Component* component = nullptr;
    std::shared_ptr<LifeToken> life;
    const ComponentType::Method* method = nullptr;
};

struct RoutineEntry {
    Routine::Handle handle;
    Component* owner = nullptr;
    std::shared_ptr<LifeToken> life;
    long id = 0;
    std::string name;
    bool running = false;
    bool finished = false;
};
} // namespace detail

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world new objects are created in and the static facades (Time, GameObject::find…) read.
    static World* current();
    void makeCurrent();

    /// Runs one frame of `frameSeconds` unscaled seconds (the headless loop passes 1/40).
    void step(double frameSeconds);
    /// Runs frames until `seconds` of unscaled time have passed.
    void run(double seconds, double frameSeconds = 1.0 / 40.0);

    /// Called first in every frame (touch and keyboard input).
    void setInputPass(std::function<void()> pass) { _inputPass = std::move(pass); }
    /// Called after lateUpdate (the windowed renderer).
    void setRenderPass(std::function<void()> pass) { _renderPass = std::move(pass); }
    void setPhysics(std::unique_ptr<PhysicsBackend> physics);
    PhysicsBackend* physics() const { return _physics.get(); }

    // Time (read through the Time facade).
    struct Clock {
        double time = 0;
        double unscaledTime = 0;
        double fixedTime = 0;
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        float fixedDeltaTime = 0.02f;
        float timeScale = 1;
        float maximumDeltaTime = 0.333f;
        int targetFrameRate = -1;
        long frameCount = 0;
        bool inFixedStep = false;
        double fixedAccumulator = 0;
    };
    Clock& clock() { return _clock; }
    const Clock& clock() const { return _clock; }

    // Objects.
    GameObject* createGameObject(const std::string& name);
    /// Every object alive, in creation order (children included).
    std::vector<GameObject*> allObjects() const;
    GameObject* findByInstanceId(int id) const;
    GameObject* find(const std::string& name) const;
    /// Destroys everything now (tests, shutdown), surviving objects included, and whatever the
    /// onDestroy hooks create meanwhile.
    void clear();

    // Scenes.
    const std::string& activeSceneName() const { return _activeScene; }
    void setActiveSceneName(const std::string& n) { _activeScene = n; }
    /// A scene switch that happens at the end of a frame once `load` is allowed (the read is waited
    /// for there, so the frame of the switch depends only on the inputs). A request replaces an
    /// earlier one still waiting; that one reports done when the switch happens.
    void requestSceneSwitch(std::shared_ptr<SceneLoad> load);
    /// How many components have timed calls pending (diagnostics and tests).
    std::size_t pendingInvokeOwners() const;

    // Used by the engine's own classes.
    void attachComponent(Component* c);
    void scheduleDestroy(Object* o, float delay);
    void destroyNow(Object* o);
    void scheduleInvoke(Component& c, const std::string& name, float delay, float rate, bool repeating);
    void cancelInvokes(Component& c, const std::string* name);
    bool isInvoking(const Component& c, const std::string* name) const;
    long startRoutine(Component& c, Routine::Handle h, const std::string& name);
    void stopRoutines(Component& c, long id, const std::string* name);
    /// Awake and onEnable of components added while building a template wait until it is complete.
    void beginConstruction() { ++_constructionDepth; }
    void endConstruction();
    void objectActivated(GameObject& go);
    void objectDeactivated(GameObject& go);
    long nextComponentSequence() { return ++_componentSequence; }
    /// A component was enabled: it may be due to start.
    void componentEnabled() { ++_startables; }
    /// Calls f for each component overriding `hook` that is started, enabled, active and not
    /// being destroyed, in execution order.
    template <class F> void forEachRunning(ComponentType::Hook hook, F&& f);

private:
    /// (Asked before every hook list, every frame and step: the test is inline.)
    void mergeNewComponents() {
        if (_componentsDirty) mergeDirtyComponents();
    }
    void mergeDirtyComponents();
    void runStarts();
    void runFixedSteps();
    void runTimedCalls();
    void resumeRoutines(bool endOfFrame);
    void runDelayedDestroys();
    void flushDestroyed();
    void destroyObjectTree(GameObject* go);
    void destroyComponent(Component* c, bool fromObject);
    void switchSceneIfReady();
    /// Draws the messages for the player (Debug::notifyPlayer) during the GUI pass.
    void drawPlayerNotices();
    void awakeAndEnable(Component* c);

    Clock _clock;
    std::vector<std::unique_ptr<GameObject>> _objects;
    // Per-hook lists in execution order; a component is only in the lists of hooks it overrides.
    static constexpr int kHookLists = 4;
    std::vector<Component*> _hookLists[kHookLists];
    std::vector<Component*> _unstarted;     // awaiting start, in execution order
    std::vector<Component*> _newComponents; // merged at the next phase boundary
    std::vector<std::unique_ptr<Component>> _graveyard; // destroyed, freed once the lists drop them
    bool _listsNeedCompaction = false;
    void compactLists();
    /// Frees what destruction left behind; only between hooks, never while a list is walked.
    void freeDestroyed();
    std::vector<Component*> _pendingAwake;  // while constructing
    struct QueuedDestroy {
        Object* object;
        std::shared_ptr<LifeToken> life; // read before the object: it may be gone already
    };
    std::vector<QueuedDestroy> _destroyQueue;
    struct DelayedDestroy {
        double due;
        Object* object;
        std::shared_ptr<LifeToken> life;
    };
    std::vector<DelayedDestroy> _delayedDestroys;
    struct TimedCallOrder {
        bool operator()(const std::shared_ptr<detail::TimedCall>& a, const std::shared_ptr<detail::TimedCall>& b) const {
            return a->due != b->due ? a->due > b->due : a->sequence > b->sequence;
        }
    };
    std::priority_queue<std::shared_ptr<detail::TimedCall>, std::vector<std::shared_ptr<detail::TimedCall>>,
                        TimedCallOrder>
        _timedCalls;
    std::unordered_map<const Component*, std::vector<std::shared_ptr<detail::TimedCall>>> _invokesByComponent;
    std::vector<std::unique_ptr<detail::RoutineEntry>> _routines;
    std::function<void()> _inputPass;
    std::function<void()> _renderPass;
    std::unique_ptr<PhysicsBackend> _physics;
    std::shared_ptr<SceneLoad> _sceneLoad;
    std::vector<std::shared_ptr<SceneLoad>> _replacedLoads;
    std::string _activeScene;
    int _constructionDepth = 0;
    long _componentSequence = 0;
    unsigned long _timedCallSequence = 0;
    long _routineSequence = 0;
    bool _componentsDirty = false;
    // Counts what may make a waiting component startable (awoken, enabled, activated, added).
    unsigned long _startables = 0;
    unsigned long _startablesSeen = ~0ul;
    World* _previous = nullptr;
};

template <class F> void World::forEachRunning(ComponentType::Hook hook, F&& f) {
    mergeNewComponents();
    int list = hook == ComponentType::Update ? 0 : hook == ComponentType::LateUpdate ? 1 : hook == ComponentType::FixedUpdate ? 2 : 3;
    std::vector<Component*>& v = _hookLists[list];
    for (std::size_t i = 0; i < v.size(); ++i) {
        Component* c = v[i];
        if (c->runsHooks() && !c->_destroyPending) f(c);
    }
}

} // namespace iw
