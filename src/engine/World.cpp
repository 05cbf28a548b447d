// The frame loop, timed calls, routines and deferred destruction.
#include "engine/World.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <exception>

#include "engine/SceneLoad.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace iw {

namespace {
// The world that World::current() hands out, and through it the Time facade and the awaiters. Null
// when no world is current, so readers need a fallback.
World* g_current = nullptr;
const World::Clock g_noClock;

// Every change of the current world goes through here, so the frame time Time reads inline follows.
void setCurrent(World* w) {
    g_current = w;
    // The pointer aims into the world's own clock rather than at a copy, so when runFixedSteps
    // swaps deltaTime for the fixed step, readers see the change with no further call here.
    detail::g_deltaTime = w ? &w->clock().deltaTime : &g_noClock.deltaTime;
}

bool runnableForHooks(const Component* c) { return c->isAlive() && c->isActiveAndEnabled(); }

// Hooks that keep creating objects while everything goes cannot hold up a clear or a scene switch.
constexpr int kClearPasses = 8;
} // namespace

// Starts on the fallback clock, so a read before the first world exists still finds a valid float.
const float* detail::g_deltaTime = &g_noClock.deltaTime;

// Worlds nest: the newest becomes current and remembers the one before it, which the destructor
// puts back. The remembered pointer is not owned, so the earlier world has to outlive this one.
World::World() {
    _previous = g_current;
    setCurrent(this);
}

World::~World() {
    // The objects go while the physics backend still exists: onDestroy hooks run in here, and
    // clear() itself ends by calling the backend.
    clear();
    _physics.reset();
    if (g_current == this) setCurrent(_previous);
}

World* World::current() { return g_current; }
void World::makeCurrent() { setCurrent(this); }

void World::setPhysics(std::unique_ptr<PhysicsBackend> physics) { _physics = std::move(physics); }

// ----- Objects ------------------------------------------------------------------------------

GameObject* World::createGameObject(const std::string& name) {
    // _objects owns the new object. The returned pointer is only borrowed and holds until
    // freeDestroyed or clear drops the entry.
    auto* go = new GameObject(*this, name);
    _objects.emplace_back(go);
    return go;
}

// Tests the life token, not isAlive(), so an object queued for destruction is still listed until
// the end-of-frame flush has really destroyed it.
std::vector<GameObject*> World::allObjects() const {
    std::vector<GameObject*> out;
    out.reserve(_objects.size());
    for (auto& o : _objects)
        if (o->lifeToken()->alive) out.push_back(o.get());
    return out;
}

// A linear scan. It asks isAlive(), so an object already queued for destruction is no longer found
// although its memory still exists.
GameObject* World::findByInstanceId(int id) const {
    for (auto& o : _objects)
        if (o->getInstanceID() == id && o->isAlive()) return o.get();
    return nullptr;
}

GameObject* World::find(const std::string& name) const {
    auto slash = name.find('/');
    // With a slash the first part has to name a root: "a/b/c" looks for a root "a" and hands "b/c"
    // to its transform. If that root has no such child, or the child is inactive, the search goes
    // on with the next root of the same name. A name without a slash matches at any depth.
    if (slash != std::string::npos) {
        std::string head = name.substr(0, slash);
        for (auto& o : _objects) {
            if (o->transform()->parent() || o->name() != head || !o->isAlive()) continue;
            Transform* t = o->transform()->find(name.substr(slash + 1));
            if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
        }
        return nullptr;
    }
    for (auto& o : _objects)
        if (o->name() == name && o->isAlive() && o->activeInHierarchy()) return o.get();
    return nullptr;
}

void World::clear() {
    World* prev = g_current;
    // Hooks reach their world through World::current(), so this world has to be current while they
    // run, even when another one was before.
    setCurrent(this);
    // onDestroy hooks may create or destroy objects: walk a copy, until nothing is left.
    for (int pass = 0; pass < kClearPasses; ++pass) {
        std::vector<Ref<GameObject>> roots;
        // The life token is asked because roots already queued for destruction still need their
        // hooks run. They are held as Ref, since one root's hook may destroy another that comes
        // later in the list.
        for (auto& o : _objects)
            if (!o->transform()->parent() && o->lifeToken()->alive) roots.emplace_back(o.get());
        if (roots.empty()) break;
        for (auto& r : roots)
            if (GameObject* g = r.get()) destroyObjectTree(g);
    }
    // The hook lists and _unstarted hold raw component pointers, so they are emptied before the
    // graveyard and _objects release the components. Objects still left after the last pass go
    // with _objects.
    for (auto& l : _hookLists) l.clear();
    _unstarted.clear();
    _newComponents.clear();
    _graveyard.clear();
    _objects.clear();
    _pendingAwake.clear();
    _destroyQueue.clear();
    _delayedDestroys.clear();
    while (!_timedCalls.empty()) _timedCalls.pop();
    _invokesByComponent.clear();
    // The coroutine frames belong to the entries as bare handles, so dropping the entries alone
    // would leak them.
    for (auto& r : _routines)
        if (r->handle) r->handle.destroy();
    _routines.clear();
    if (_physics) _physics->clear();
    setCurrent(prev == this ? this : prev);
}

// ----- Component lifecycle ------------------------------------------------------------------

void World::awakeAndEnable(Component* c) {
    // Reached from attachment, activation and the end of construction, possibly more than once for
    // one component. The awoken and _enabledCalled flags make the repeats harmless, and each is
    // set before its hook so a nested call cannot run it twice.
    if (!c->isAlive() || !c->_gameObject->activeInHierarchy()) return;
    if (!c->_run.awoken) {
        c->_run.awoken = true;
        // _startables is a change counter, not a count of waiting components: runStarts compares
        // it with the value it last saw to learn whether a new walk is worthwhile.
        ++_startables;
        c->awake();
    }
    // Asked again from scratch, because awake() may have disabled the component, deactivated its
    // object or destroyed it.
    if (c->_run.enabled && !c->_enabledCalled && c->isAlive() && c->_gameObject->activeInHierarchy()) {
        c->_enabledCalled = true;
        c->onEnable();
    }
}

void World::attachComponent(Component* c) {
    // The sequence breaks ties between components of equal executionOrder, so those run in the
    // order they were attached.
    c->_sequence = nextComponentSequence();
    c->_run.objectActive = c->_gameObject->_activeInHierarchy;
    // A component added to an object that is already queued for destruction is doomed along with
    // it.
    c->_destroyPending = c->_gameObject->_destroyPending;
    // The component enters the sorted lists only at the next merge, so attaching from inside a
    // hook does not disturb a list being walked.
    _newComponents.push_back(c);
    _componentsDirty = true;
    if (_constructionDepth > 0) _pendingAwake.push_back(c);
    else awakeAndEnable(c);
}

void World::endConstruction() {
    assert(_constructionDepth > 0 && "endConstruction without beginConstruction");
    // Constructions nest, and only the outermost end wakes anything. With a depth of 2 the first
    // call returns here and the second one does the work.
    if (--_constructionDepth > 0) return;
    std::vector<Component*> pending;
    // Taken out first, since awake() may begin and end a construction of its own, which fills and
    // drains _pendingAwake again.
    pending.swap(_pendingAwake);
    // Awake all first, then enable: every component of a template sees its siblings awoken.
    std::vector<Ref<Component>> refs(pending.begin(), pending.end());
    for (auto& r : refs)
        if (Component* c = r.get();
            c && c->isAlive() && c->_gameObject->activeInHierarchy() && !c->_run.awoken) {
            c->_run.awoken = true;
            ++_startables;
            c->awake();
        }
    // The second pass enables, and also awakes components whose object an earlier awake() has just
    // activated. A component can be listed twice, by attachComponent and by objectActivated; its
    // flags turn the second visit into nothing.
    for (auto& r : refs)
        if (Component* c = r.get()) awakeAndEnable(c);
}

void World::objectActivated(GameObject& root) {
    // Collect the subtree that becomes active, then run hooks; a hook may change activity again.
    std::vector<GameObject*> became;
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        bool parentActive = !g.transform()->parent() || g.transform()->parent()->gameObject()->_activeInHierarchy;
        bool active = g._activeSelf && parentActive;
        // An unchanged object ends the descent, because its children's state depends on it. A
        // child with _activeSelf false under a newly active parent stays inactive, and its whole
        // branch is left alone.
        if (active == g._activeInHierarchy) return;
        g._activeInHierarchy = active;
        // Components that were awoken earlier but not yet started may start now, so runStarts has
        // to look again.
        if (active) ++_startables;
        for (auto& c : g._components)
            c->_run.objectActive = active;
        became.push_back(&g);
        for (Transform* ch : g.transform()->children()) walk(*ch->gameObject());
    };
    walk(root);
    // While a template is being built the flags change at once, but awake and onEnable wait for
    // endConstruction.
    if (_constructionDepth > 0) {
        for (GameObject* g : became)
            for (auto& c : g->_components) _pendingAwake.push_back(c.get());
        return;
    }
    // Held as Ref, because a hook of one component may destroy others further down the list.
    std::vector<Ref<Component>> comps;
    for (GameObject* g : became)
        for (auto& c : g->_components) comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.get()) awakeAndEnable(c);
}

void World::objectDeactivated(GameObject& root) {
    std::vector<GameObject*> became;
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        // An object that is already inactive has an inactive subtree, so there is nothing to do
        // below it.
        if (!g._activeInHierarchy) return;
        g._activeInHierarchy = false;
        for (auto& c : g._components)
            c->_run.objectActive = false;
        became.push_back(&g);
        for (Transform* ch : g.transform()->children()) walk(*ch->gameObject());
    };
    walk(root);
    // The whole subtree is marked inactive before the first hook runs, so an onDisable that looks
    // at a relative sees the final state.
    std::vector<Ref<Component>> comps;
    for (GameObject* g : became)
        for (auto& c : g->_components) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c) continue;
        stopRoutines(*c, 0, nullptr);
        // Only a component that had onEnable gets onDisable, which keeps the two paired. The
        // awoken flag stays set, so a later activation calls onEnable without a second awake.
        if (c->_enabledCalled) {
            c->_enabledCalled = false;
            c->onDisable();
        }
    }
}

// Sorts only the newcomers and merges them into lists that are already in order. With order 0 and
// sequences 3 and 7 in a list, adding sequence 8 at order 0 and sequence 9 at order -5 gives 9, 3,
// 7, 8. The same comparison has to be used for the sort and every merge.
void World::mergeDirtyComponents() {
    _componentsDirty = false;
    auto order = [](const Component* a, const Component* b) {
        int oa = a->type().executionOrder, ob = b->type().executionOrder;
        return oa != ob ? oa < ob : a->_sequence < b->_sequence;
    };
    // Components destroyed before their first phase never join the lists.
    _newComponents.erase(std::remove_if(_newComponents.begin(), _newComponents.end(),
                                        [](Component* c) { return !c->lifeToken()->alive; }),
                         _newComponents.end());
    std::sort(_newComponents.begin(), _newComponents.end(), order);
    if (!_newComponents.empty()) ++_startables;
    auto mergeInto = [&](std::vector<Component*>& list, unsigned hookBit) {
        std::vector<Component*> add;
        for (Component* c : _newComponents)
            if (c->type().hooks & hookBit) add.push_back(c);
        if (add.empty()) return;
        // std::merge cannot write over its own input, so the result is built aside and swapped in.
        std::vector<Component*> merged;
        merged.reserve(list.size() + add.size());
        std::merge(list.begin(), list.end(), add.begin(), add.end(), std::back_inserter(merged), order);
        list.swap(merged);
    };
    // The index of each list is tied to its hook here; whatever reads _hookLists by index has to
    // use the same pairing.
    mergeInto(_hookLists[0], ComponentType::Update);
    mergeInto(_hookLists[1], ComponentType::LateUpdate);
    mergeInto(_hookLists[2], ComponentType::FixedUpdate);
    mergeInto(_hookLists[3], ComponentType::OnGUI);
    // Every component gets start, whichever per-frame hooks it has.
    std::vector<Component*> merged;
    merged.reserve(_unstarted.size() + _newComponents.size());
    std::merge(_unstarted.begin(), _unstarted.end(), _newComponents.begin(), _newComponents.end(),
               std::back_inserter(merged), order);
    _unstarted.swap(merged);
    _newComponents.clear();
}

void World::runStarts() {
    mergeNewComponents();
    // Components wait here for good when their object stays inactive (a wreck's fire, a template's
    // spare parts): the list is walked again only once something may have become startable.
    if (_startables == _startablesSeen) return;
    // Noted before the loop: a start() that awakes or activates something raises _startables past
    // this value, so the next runStarts walks the list again.
    _startablesSeen = _startables;
    bool anyStarted = false;
    for (std::size_t i = 0; i < _unstarted.size(); ++i) {
        Component* c = _unstarted[i];
        // started is set before start() runs, so a nested runStarts cannot start the component
        // twice. One that fails the test stays in the list and keeps its place in the order.
        if (!c->_run.started && c->_run.awoken && runnableForHooks(c) && !c->_gameObject->_destroyPending) {
            c->_run.started = true;
            anyStarted = true;
            c->start();
        }
    }
    if (anyStarted)
        _unstarted.erase(std::remove_if(_unstarted.begin(), _unstarted.end(),
                                        [](Component* c) { return c->_run.started; }),
                         _unstarted.end());
}

// Removes dead components from every list of raw pointers. The components' memory has to exist
// still, since the test reads their life tokens.
void World::compactLists() {
    if (!_listsNeedCompaction) return;
    _listsNeedCompaction = false;
    auto dead = [](Component* c) { return !c->lifeToken()->alive; };
    for (auto& l : _hookLists) l.erase(std::remove_if(l.begin(), l.end(), dead), l.end());
    _unstarted.erase(std::remove_if(_unstarted.begin(), _unstarted.end(), dead), _unstarted.end());
    _newComponents.erase(std::remove_if(_newComponents.begin(), _newComponents.end(), dead), _newComponents.end());
    _pendingAwake.erase(std::remove_if(_pendingAwake.begin(), _pendingAwake.end(), dead), _pendingAwake.end());
}

void World::freeDestroyed() {
    if (!_listsNeedCompaction) return;
    // The order matters: first the lists let go of their raw pointers, then the graveyard frees
    // the components, then the dead objects themselves are released.
    compactLists();
    _graveyard.clear();
    _objects.erase(std::remove_if(_objects.begin(), _objects.end(), [](auto& g) { return !g->lifeToken()->alive; }),
                   _objects.end());
}

// ----- Frame loop ---------------------------------------------------------------------------

void World::run(double seconds, double frameSeconds) {
    // The small tolerance absorbs rounding. Ten additions of 0.1 come out just below 1.0, and
    // without it run(1.0, 0.1) would take an eleventh step. frameSeconds has to be positive, or t
    // does not advance.
    for (double t = 0; t < seconds - 1e-9; t += frameSeconds) step(frameSeconds);
}

void World::step(double frameSeconds) {
    World* prev = g_current;
    setCurrent(this);
    Clock& k = _clock;
    ++k.frameCount;
    k.unscaledDeltaTime = static_cast<float>(frameSeconds);
    k.unscaledTime += frameSeconds;
    // The catch-up cap bounds game time, so it applies to the scaled delta.
    double scaled = std::min<double>(frameSeconds * k.timeScale, k.maximumDeltaTime);
    k.deltaTime = static_cast<float>(scaled);
    k.time += scaled;

    if (_inputPass) _inputPass();
    runStarts();
    runFixedSteps();
    runDelayedDestroys();
    runTimedCalls();
    // A second round, so that objects created by fixed steps or timed calls in this frame get
    // start before their first update.
    runStarts();
    forEachRunning(ComponentType::Update, [](Component* c) { c->update(); });
    // Ordinary waits resume between update and lateUpdate. Only end-of-frame waits are left for
    // the second call, after rendering and GUI.
    resumeRoutines(false);
    forEachRunning(ComponentType::LateUpdate, [](Component* c) { c->lateUpdate(); });
    if (_renderPass) _renderPass();
    forEachRunning(ComponentType::OnGUI, [](Component* c) { c->onGUI(); });
    drawPlayerNotices();
    resumeRoutines(true);
    // Memory is released only here, after the phases, so pointers held by a hook or a walked list
    // stay valid through the frame. The scene switch follows for the same reason.
    flushDestroyed();
    switchSceneIfReady();
    // Puts back the world that was current before. If there was none, this one stays current.
    setCurrent(prev ? prev : this);
}

void World::runFixedSteps() {
    Clock& k = _clock;
    // Adds the scaled and capped delta, so a timeScale of 0 adds nothing. With a fixed step of
    // 0.02 and an empty accumulator, a frame of 0.05 runs two steps and carries 0.01 over to the
    // next frame.
    k.fixedAccumulator += k.deltaTime;
    const double step = k.fixedDeltaTime;
    float frameDelta = k.deltaTime;
    k.inFixedStep = true;
    // Code reading the frame delta inside fixedUpdate gets the fixed step instead. The frame's own
    // value is put back after the loop, before update needs it.
    k.deltaTime = k.fixedDeltaTime;
    // A step of zero would never use up the accumulator, hence the first test. The tolerance keeps
    // rounding from pushing a due step into the next frame.
    while (step > 0 && k.fixedAccumulator + 1e-9 >= step) {
        k.fixedAccumulator -= step;
        k.fixedTime += step;
        // Objects created by the previous fixed step get start before their first fixedUpdate.
        runStarts();
        forEachRunning(ComponentType::FixedUpdate, [](Component* c) { c->fixedUpdate(); });
        if (_physics) _physics->step(k.fixedDeltaTime);
    }
    k.inFixedStep = false;
    k.deltaTime = frameDelta;
}

void World::drawPlayerNotices() {
    // Over every scene, top left, for a few seconds of wall time.
    constexpr double kNoticeSeconds = 8.0;
    constexpr float kMargin = 16.0f;
    constexpr float kLineHeight = 28.0f;
    if (!Debug::hasPlayerNotices()) return;
    const std::vector<Debug::Notice> notices = Debug::playerNotices();
    if (notices.empty()) return;
    // Wall time, so notices also expire while game time is paused.
    const double now = Time::realtimeSinceStartup();
    float y = kMargin;
    for (const Debug::Notice& n : notices) {
        // An expired notice takes up no line: y moves only after a drawn one, so the first visible
        // notice sits at 16 and the next at 44.
        if (now - n.postedAt > kNoticeSeconds) continue;
        GUI::label(Vector2(kMargin, y), n.text, Color(1.0f, 0.85f, 0.3f, 1.0f));
        y += kLineHeight;
    }
}

// ----- Timed calls --------------------------------------------------------------------------

void World::scheduleInvoke(Component& c, const std::string& name, float delay, float rate, bool repeating) {
    detail::requireRegistered(c, name);
    // The name is resolved once, when the call is scheduled. An unknown name is logged and nothing
    // is queued.
    const ComponentType::Method* m = c.type().findMethod(name);
    if (!m) {
        Debug::log(c.type().name + ": no method named '" + name + "' to invoke on '" + c.name() + "'");
        return;
    }
    auto call = std::make_shared<detail::TimedCall>();
    // A negative delay counts as zero. The time base is the scaled clock, so pending calls stand
    // still while timeScale is 0.
    call->due = _clock.time + std::max(0.0f, delay);
    call->rate = std::max(0.0f, rate);
    call->repeating = repeating;
    call->sequence = ++_timedCallSequence;
    call->name = name;
    call->component = &c;
    // The token outlives the component, so the queue can tell that the component is gone without
    // touching its memory.
    call->life = c.lifeToken();
    call->method = m;
    // The same call sits in both containers. The queue gives the due order, the map finds a
    // component's calls for cancelling and queries.
    _invokesByComponent[&c].push_back(call);
    _timedCalls.push(call);
}

void World::cancelInvokes(Component& c, const std::string* name) {
    auto it = _invokesByComponent.find(&c);
    if (it == _invokesByComponent.end()) return;
    auto& list = it->second;
    // The queue cannot give up an entry from its middle, so the shared call is only marked;
    // runTimedCalls discards it when it comes due. A null name matches all calls of the component.
    for (auto& call : list)
        if (!name || call->name == *name) call->cancelled = true;
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& call) { return call->cancelled; }), list.end());
    if (list.empty()) _invokesByComponent.erase(it);
}

bool World::isInvoking(const Component& c, const std::string* name) const {
    auto it = _invokesByComponent.find(&c);
    if (it == _invokesByComponent.end()) return false;
    for (auto& call : it->second)
        if (!call->cancelled && (!name || call->name == *name)) return true;
    return false;
}

void World::runTimedCalls() {
    if (_timedCalls.empty() || _timedCalls.top()->due > _clock.time + 1e-9) return; // none due: most frames
    // Take every call that is due now; calls scheduled while these run wait for a later frame.
    std::vector<std::shared_ptr<detail::TimedCall>> due;
    while (!_timedCalls.empty() && _timedCalls.top()->due <= _clock.time + 1e-9) {
        due.push_back(_timedCalls.top());
        _timedCalls.pop();
    }
    for (auto& call : due) {
        // Checked for each call just before it runs, since an earlier call of the same batch may
        // have cancelled it or destroyed its component.
        if (call->cancelled || !call->life->alive) continue;
        Component* c = call->component;
        if (!c->isAlive()) continue;
        if (call->repeating) {
            // The next due time counts from the last due time, not from now, so the rhythm does
            // not drift: due 2.0 with rate 0.5 gives 2.5 even if the frame came at 2.1. A rate of
            // 0 is set just past the present, which means once per frame.
            call->due = std::max(call->due + call->rate, call->rate > 0 ? 0.0 : _clock.time + 1e-6);
            call->sequence = ++_timedCallSequence;
            // Requeued before the method runs, so the method can cancel its own repetition.
            _timedCalls.push(call);
        } else {
            // Also taken off the list before the method runs: inside it isInvoking no longer
            // counts this call, and the method may schedule itself again.
            call->cancelled = true; // no longer pending
            auto it = _invokesByComponent.find(c);
            if (it != _invokesByComponent.end()) {
                auto& list = it->second;
                list.erase(std::remove(list.begin(), list.end(), call), list.end());
                if (list.empty()) _invokesByComponent.erase(it);
            }
        }
        (*call->method)(*c);
    }
}

// ----- Routines -----------------------------------------------------------------------------

long World::startRoutine(Component& c, Routine::Handle h, const std::string& name) {
    auto e = std::make_unique<detail::RoutineEntry>();
    e->handle = h;
    e->owner = &c;
    e->life = c.lifeToken();
    e->id = ++_routineSequence;
    e->name = name;
    detail::RoutineEntry* entry = e.get();
    _routines.push_back(std::move(e));
    long id = entry->id;
    h.promise().wait = RoutineWait{};
    // While running is set, stopRoutines only marks the entry and the sweep in resumeRoutines
    // leaves it alone, because destroying a coroutine frame that is executing would pull it from
    // under itself.
    entry->running = true;
    // The body runs at once, up to its first suspension, not at the next resumeRoutines.
    h.resume();
    // The vector may have grown while it ran; find the entry again by id.
    for (auto& r : _routines)
        if (r->id == id) {
            r->running = false;
            if (r->handle.done()) r->finished = true;
            break;
        }
    return id;
}

void World::stopRoutines(Component& c, long id, const std::string* name) {
    for (auto& r : _routines) {
        if (r->owner != &c || r->finished) continue;
        // An id of 0 and a null name each match everything, so passing both stops all routines of
        // the component.
        if (id && r->id != id) continue;
        if (name && r->name != *name) continue;
        r->finished = true; // destroyed after it next suspends (or now when it is suspended)
        if (!r->running && r->handle) {
            r->handle.destroy();
            r->handle = {};
        }
    }
}

void World::resumeRoutines(bool endOfFrame) {
    if (_routines.empty()) return; // most frames: twice a frame for nothing otherwise
    const long frame = _clock.frameCount;
    // Walked by index with the size read anew each round, because a resumed routine may start
    // others and grow the vector.
    for (std::size_t i = 0; i < _routines.size(); ++i) {
        detail::RoutineEntry* r = _routines[i].get();
        if (r->finished || !r->handle || !r->life->alive) continue;
        const RoutineWait& w = r->handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
        case RoutineWait::Kind::None: ready = !endOfFrame; break;
        // A routine that begins waiting in frame 10 is skipped by the later pass of frame 10 and
        // resumes in frame 11.
        case RoutineWait::Kind::NextFrame: ready = !endOfFrame && w.frame < frame; break;
        case RoutineWait::Kind::EndOfFrame: ready = endOfFrame; break;
        // until is already an absolute game time, set by await_suspend, so this wait stretches
        // with timeScale.
        case RoutineWait::Kind::Seconds: ready = !endOfFrame && _clock.time + 1e-9 >= w.until; break;
        case RoutineWait::Kind::Until:
            // The condition may stop its own routine (deactivate or destroy its object): the frame
            // holding the condition stays until the routine is dropped below.
            r->running = true;
            // Tested in this order so that the end-of-frame pass does not call the condition,
            // which keeps it to one evaluation per frame.
            ready = !endOfFrame && w.condition && w.condition();
            r->running = false;
            break;
        }
        if (!ready || r->finished) continue;
        Routine::Handle h = r->handle;
        long id = r->id;
        r->running = true;
        // Reset before resuming; the next co_await fills it in again. Doing this afterwards would
        // wipe out the wait just set.
        h.promise().wait = RoutineWait{};
        h.resume();
        r = _routines[i].get(); // the vector may have grown; entries themselves do not move
        (void)id;
        r->running = false;
        if (h.done()) r->finished = true;
    }
    // Drop finished routines.
    for (auto& r : _routines)
        if (r->finished && r->handle && !r->running) {
            r->handle.destroy();
            r->handle = {};
        }
    _routines.erase(std::remove_if(_routines.begin(), _routines.end(),
                                   [](auto& r) {
                                       // Entries of a dead owner go too, even if nobody stopped
                                       // them. A running one is kept for a later sweep.
                                       bool drop = (r->finished || !r->life->alive) && !r->running;
                                       if (drop && r->handle) r->handle.destroy();
                                       return drop;
                                   }),
                    _routines.end());
}

// ----- Destruction --------------------------------------------------------------------------

void World::scheduleDestroy(Object* o, float delay) {
    // An object already queued is not alive by this test, so a second request in the same frame is
    // ignored.
    if (!o->isAlive()) return;
    if (delay > 0) {
        // The object is not marked yet: it stays fully alive until the delay has passed, and the
        // token covers its dying earlier by other means.
        _delayedDestroys.push_back({_clock.time + delay, o, o->lifeToken()});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        // Every descendant is queued too: one taken off the tree before the end of the frame
        // still goes, as its isAlive() already says.
        std::function<void(GameObject*)> mark = [&](GameObject* g) {
            g->_destroyPending = true;
            for (auto& c : g->_components) c->_destroyPending = true;
            _destroyQueue.push_back({g, g->lifeToken()});
            for (Transform* ch : g->transform()->children()) mark(ch->gameObject());
        };
        mark(go);
    } else {
        o->_destroyPending = true;
        // The token is stored beside the pointer so the flush can check it before touching the
        // object.
        _destroyQueue.push_back({o, o->lifeToken()});
    }
}

void World::runDelayedDestroys() {
    if (_delayedDestroys.empty()) return;
    std::vector<DelayedDestroy> due;
    // Moves the entries still waiting to the front and the due ones to the back, then cuts the
    // back off. The order within either group is not kept.
    auto it = std::partition(_delayedDestroys.begin(), _delayedDestroys.end(),
                             [&](const DelayedDestroy& d) { return d.due > _clock.time + 1e-9; });
    due.assign(it, _delayedDestroys.end());
    _delayedDestroys.erase(it, _delayedDestroys.end());
    // Only queues the objects; their hooks run in this frame's flush.
    for (auto& d : due)
        if (d.life->alive) scheduleDestroy(d.object, 0);
}

void World::destroyNow(Object* o) {
    // Asks the token, not isAlive(), so an object that is merely queued can still be destroyed at
    // once. Its later queue entry then finds the token dead and is skipped.
    if (!o->lifeToken()->alive) return;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        destroyObjectTree(go);
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        destroyComponent(c, false);
    }
    // The memory stays until the end of the frame: the caller may be a hook of the object itself,
    // or a hook of a list being walked.
}

void World::destroyComponent(Component* c, bool fromObject) {
    if (!c->lifeToken()->alive) return;
    c->_destroyPending = true;
    if (c->_enabledCalled) {
        c->_enabledCalled = false;
        c->onDisable();
    }
    // A component that was not awoken, for instance because its object stayed inactive, gets no
    // onDestroy.
    if (c->_run.awoken) c->onDestroy();
    // After the hooks: what they scheduled or started ends with the component too.
    stopRoutines(*c, 0, nullptr);
    cancelInvokes(*c, nullptr);
    c->lifeToken()->alive = false;
    _listsNeedCompaction = true;
    // When the whole object goes, destroyObjectTree is iterating _components and moves them out
    // itself, so erasing here would shift the list under its loop.
    if (!fromObject) {
        auto& list = c->_gameObject->_components;
        auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
        if (it != list.end()) {
            _graveyard.push_back(std::move(*it));
            list.erase(it);
        }
    }
}

void World::destroyObjectTree(GameObject* go) {
    if (!go->lifeToken()->alive) return;
    go->_destroyPending = true;
    // Children first, so their hooks still see the parent.
    std::vector<Transform*> kids = go->transform()->children();
    for (Transform* ch : kids) destroyObjectTree(ch->gameObject());
    // By index, since a hook may add components to the object while the loop runs; those are
    // destroyed as well.
    for (std::size_t i = 0; i < go->_components.size(); ++i) destroyComponent(go->_components[i].get(), true);
    // Unlinking keeps a surviving parent from holding a pointer to a transform that is about to be
    // freed.
    if (Transform* p = go->transform()->parent()) {
        auto& sib = p->_children;
        sib.erase(std::remove(sib.begin(), sib.end(), go->transform()), sib.end());
        go->transform()->_parent = nullptr;
        Transform::hierarchyChanged();
    }
    go->lifeToken()->alive = false;
    _listsNeedCompaction = true; // the object itself is freed with the lists' compaction
    for (auto& c : go->_components) _graveyard.push_back(std::move(c));
    go->_components.clear();
}

void World::flushDestroyed() {
    while (!_destroyQueue.empty()) {
        std::vector<QueuedDestroy> batch;
        // Hooks may queue more objects, so a batch is taken aside and the outer loop repeats until
        // the queue stays empty.
        batch.swap(_destroyQueue);
        for (QueuedDestroy& d : batch) {
            // A child queued together with its parent is usually dead by now, as the parent's
            // destruction took it along.
            if (!d.life->alive) continue;
            if (auto* go = dynamic_cast<GameObject*>(d.object))
                destroyObjectTree(go);
            else if (auto* c = dynamic_cast<Component*>(d.object)) {
                if (c->_gameObject) destroyComponent(c, false);
            }
        }
    }
    freeDestroyed();
}

// ----- Scenes -------------------------------------------------------------------------------

void World::requestSceneSwitch(std::shared_ptr<SceneLoad> load) {
    // A later request wins; the one it replaces completes with the switch (double-tapped Play).
    if (_sceneLoad && _sceneLoad != load) _replacedLoads.push_back(std::move(_sceneLoad));
    // Only stored here. The switch waits for the end of a step in which the load reports it is
    // ready.
    _sceneLoad = std::move(load);
}

std::size_t World::pendingInvokeOwners() const { return _invokesByComponent.size(); }

void World::switchSceneIfReady() {
    if (!_sceneLoad || !_sceneLoad->readyToActivate()) return;
    // Taken out before any hook runs, so an onDestroy that requests another scene fills the empty
    // slot for a later frame and does not disturb this switch.
    std::shared_ptr<SceneLoad> load = std::move(_sceneLoad);
    // Replace every object but the surviving ones, with whatever the old ones' onDestroy hooks create.
    for (int pass = 0; pass < kClearPasses; ++pass) {
        // Only roots are tested for _dontDestroyOnLoad: a flagged object below an unflagged root
        // goes with that root.
        std::vector<Ref<GameObject>> roots;
        for (auto& o : _objects)
            if (!o->transform()->parent() && o->lifeToken()->alive && !o->_dontDestroyOnLoad)
                roots.emplace_back(o.get());
        if (roots.empty()) break;
        for (auto& r : roots)
            if (GameObject* g = r.get()) destroyObjectTree(g);
        // Flushed in each pass, so whatever the hooks queued is gone before the next pass looks
        // for remaining roots.
        flushDestroyed();
    }
    _activeScene = load->sceneName();
    // Each scene sets its own look; nothing of the last one's fog or sky carries over.
    RenderSettings::reset();
    load->activate(*this);
    // The replaced loads complete only once the new scene has been activated.
    for (auto& replaced : _replacedLoads) replaced->markReplaced();
    _replacedLoads.clear();
}

// ----- Routine plumbing ---------------------------------------------------------------------

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown only to learn its type. Both handlers swallow it, so the coroutine goes on to
        // its final suspend point and one failing routine does not break the frame loop.
        throw;
    } catch (const std::exception& e) {
        Debug::log(std::string("routine failed: ") + e.what());
    } catch (...) {
        Debug::log("routine failed");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        // The frame held so far is destroyed first, and the source is emptied afterwards so that
        // only one Routine owns the new frame.
        if (_handle) _handle.destroy();
        _handle = o._handle;
        o._handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) _handle.destroy();
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
    RoutineWait w = wait;
    World* world = World::current();
    w.frame = world ? world->clock().frameCount : 0;
    // Turns the duration into an absolute time: waitForSeconds(2) awaited at time 5 is due at 7.
    // The count starts at the co_await, not where the awaiter was made.
    if (w.kind == RoutineWait::Kind::Seconds && world) w.until += world->clock().time;
    h.promise().wait = std::move(w);
}

namespace {
detail::WaitAwaiter awaiter(RoutineWait::Kind kind) {
    detail::WaitAwaiter a;
    a.wait.kind = kind;
    return a;
}
} // namespace

detail::WaitAwaiter nextFrame() { return awaiter(RoutineWait::Kind::NextFrame); }
detail::WaitAwaiter endOfFrame() { return awaiter(RoutineWait::Kind::EndOfFrame); }
detail::WaitAwaiter waitForSeconds(float seconds) {
    detail::WaitAwaiter a = awaiter(RoutineWait::Kind::Seconds);
    // Still a duration here; await_suspend adds the current time.
    a.wait.until = seconds;
    return a;
}
detail::WaitAwaiter waitUntil(std::function<bool()> condition) {
    detail::WaitAwaiter a = awaiter(RoutineWait::Kind::Until);
    a.wait.condition = std::move(condition);
    return a;
}

// ----- Time facade --------------------------------------------------------------------------

namespace {
World::Clock& clk() {
    // A writable stand-by clock, so the getters and setters work without a world. Values set on it
    // do not carry over to a world created later.
    static World::Clock none;
    World* w = World::current();
    return w ? w->clock() : none;
}
// Taken during static initialization, so realtimeSinceStartup counts from program load and not
// from its first call.
const auto g_start = std::chrono::steady_clock::now();
} // namespace

float Time::unscaledDeltaTime() { return clk().unscaledDeltaTime; }
// Inside a fixed step this reports the fixed clock, which moves by one step each time, while the
// frame clock stands still during the loop.
float Time::time() { return static_cast<float>(clk().inFixedStep ? clk().fixedTime : clk().time); }
double Time::timeAsDouble() { return clk().time; }
float Time::unscaledTime() { return static_cast<float>(clk().unscaledTime); }
float Time::fixedDeltaTime() { return clk().fixedDeltaTime; }
// The lower bound keeps the loop in runFixedSteps finite: a frame of 0.05 seconds can need at most
// about 500 steps.
void Time::setFixedDeltaTime(float s) { clk().fixedDeltaTime = std::max(0.0001f, s); }
float Time::timeScale() { return clk().timeScale; }
// Zero pauses game time; negative values become zero, so the clock cannot run backwards.
void Time::setTimeScale(float s) { clk().timeScale = std::max(0.0f, s); }
long Time::frameCount() { return clk().frameCount; }
int Time::targetFrameRate() { return clk().targetFrameRate; }
void Time::setTargetFrameRate(int fps) { clk().targetFrameRate = fps; }
float Time::maximumDeltaTime() { return clk().maximumDeltaTime; }
double Time::realtimeSinceStartup() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
}

} // namespace iw
