#pragma once
// The scene graph: objects, transforms, components and their hooks, timed calls by name, weak
// references and suspendable routines. Everything here runs on the main thread.
//
// Frame order (one call of the frame loop):
//   input pass → physics steps (fixedUpdate, simulate, contact hooks) → timed calls → start of new
//   components → update → routines waiting for the next frame, for seconds or for a condition →
//   lateUpdate → render → onGUI → routines waiting for the end of the frame → deferred destruction
//   → a pending scene switch.
#if __has_include(<coroutine>)
#include <coroutine>
#else // an older standard library (the web build's) has only the experimental header
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/log.h"
#include "platform/math.h"

namespace iw {

class GameObject;
class Component;
class Transform;
class Collider;
struct Collision;
class FieldVisitor;
class ComponentType;
class World;
class Template;

/// Shared by an object and every weak reference to it; `alive` turns false when the object is
/// really destroyed (at the end of the frame in which destroy was called).
struct LifeToken {
    bool alive = true;
};

/// The base of everything in a scene: game objects, transforms and components.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// A unique id for the object's life (never reused in a process).
    int getInstanceID() const { return _instanceId; }
    /// False once destroy has been called (the object itself goes at the end of the frame).
    bool isAlive() const { return !_destroyPending && _life->alive; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return _life; }

    /// Destroys a game object (with its children and components) or a component, at the end of
    /// the frame, or after `delay` seconds of game time. Null is ignored.
    static void destroy(Object* object, float delay = 0.0f);
    /// Destroys at once (tests and scene teardown); hooks run as for deferred destruction.
    static void destroyImmediate(Object* object);
    /// Keeps a root game object (and its children) alive across scene loads.
    static void dontDestroyOnLoad(GameObject* object);
    /// Instantiates a template; the copy's name gets the suffix "(Clone)". Null template: null.
    static GameObject* instantiate(const Template* original, const Vector3& position,
                                   const Quaternion& rotation, Transform* parent = nullptr);
    static GameObject* instantiate(const Template* original);
    /// Copies a live game object with its children and component fields (through their field
    /// binding); the copy's name gets "(Clone)".
    static GameObject* instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation);

protected:
    explicit Object(std::shared_ptr<LifeToken> sharedLife);

private:
    friend class World;
    friend class GameObject;
    int _instanceId;
    bool _destroyPending = false;
    std::shared_ptr<LifeToken> _life;
};

/// A weak reference to a scene object, transform or component: reads as null once the object is
/// destroyed. Never dangles.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : _ptr(p), _life(p ? p->lifeToken() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : _ptr(o.get()), _life(o.get() ? o.get()->lifeToken() : nullptr) {}

    T* get() const { return (_life && _life->alive) ? _ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    /// The referenced object as another type, null when it is not one.
    template <class U> Ref<U> as() const { return Ref<U>(dynamic_cast<U*>(get())); }
    void reset() { *this = Ref(); }

private:
    T* _ptr = nullptr;
    std::shared_ptr<LifeToken> _life;
};

// ---------------------------------------------------------------------------------------------
// Suspendable routines
// ---------------------------------------------------------------------------------------------

/// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, NextFrame, EndOfFrame, Seconds, Until };
    Kind kind = Kind::None;
    double until = 0;                 // game time, for Seconds
    std::function<bool()> condition;  // for Until
    long frame = 0;                   // frame in which the wait began
};

/// A suspendable routine: a coroutine returning Routine. Start it with Component::startCoroutine;
/// it runs at once up to its first wait and then resumes in the frame phase its wait names.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& o) noexcept : _handle(o._handle) { o._handle = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();
    /// Hands the coroutine over to the scheduler.
    Handle release() {
        Handle h = _handle;
        _handle = {};
        return h;
    }

private:
    Handle _handle;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
} // namespace detail

/// co_await nextFrame(): resume in the next frame, after update.
detail::WaitAwaiter nextFrame();
/// co_await endOfFrame(): resume at the end of this frame (after onGUI).
detail::WaitAwaiter endOfFrame();
/// co_await waitForSeconds(s): resume once s seconds of game time have passed (after update).
detail::WaitAwaiter waitForSeconds(float seconds);
/// co_await waitUntil(f): resume in the first frame (after update) in which f() is true.
detail::WaitAwaiter waitUntil(std::function<bool()> condition);

/// Identifies a started routine so it can be stopped.
struct RoutineId {
    long id = 0;
    bool valid() const { return id != 0; }
};

// ---------------------------------------------------------------------------------------------
// Components
// ---------------------------------------------------------------------------------------------

/// Game logic attached to a game object. Hooks run only while the component is enabled and its
/// object is active in the hierarchy (awake and onDestroy excepted, see each).
class Component : public Object {
public:
    Component();
    ~Component() override;

    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool compareTag(const std::string& t) const;

    bool enabled() const { return _run.enabled; }
    /// Enabling on an active object calls onEnable; disabling calls onDisable. Timed calls keep
    /// firing; routines keep running.
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    /// Once, when the component exists on an active object (or at its object's first activation);
    /// before onEnable. Fields from content are already bound.
    virtual void awake() {}
    /// Each time the component becomes enabled and active.
    virtual void onEnable() {}
    /// Once, before the component's first update (or first fixedUpdate, whichever comes first).
    virtual void start() {}
    /// Every frame.
    virtual void update() {}
    /// Every frame, after every update of the frame.
    virtual void lateUpdate() {}
    /// Every physics step, before the step is simulated.
    virtual void fixedUpdate() {}
    /// After a physics step in which a solid contact with another collider began; on both objects.
    virtual void onCollisionEnter(const Collision& collision) {}
    /// After a physics step in which an overlap with a trigger began; on both objects.
    virtual void onTriggerEnter(Collider* other) {}
    /// When the component stops being enabled and active (disabled, object deactivated or destroyed).
    virtual void onDisable() {}
    /// When the component is really destroyed (end of frame), if it had been awoken.
    virtual void onDestroy() {}
    /// Every frame after rendering: immediate-mode interface.
    virtual void onGUI() {}

    /// Binds the designer-set fields by name (content loading, copying, dumping). Call the base first.
    virtual void visitFields(FieldVisitor& visitor) {}

    // Timed calls by the names registered for the component's class (see ComponentRegistry).
    /// Calls the named operation once after `delay` seconds of game time. Unknown names are logged
    /// and ignored.
    void invoke(const std::string& methodName, float delay);
    /// Calls it after `delay` seconds and then every `rate` seconds until cancelled.
    void invokeRepeating(const std::string& methodName, float delay, float rate);
    void cancelInvoke();
    void cancelInvoke(const std::string& methodName);
    bool isInvoking(const std::string& methodName) const;
    bool isInvoking() const;

    /// Starts a routine: it runs now up to its first wait. Nothing happens on an inactive object.
    RoutineId startCoroutine(Routine routine);
    /// Starts the routine registered under this name for the component's class.
    RoutineId startCoroutine(const std::string& routineName);
    void stopCoroutine(RoutineId id);
    void stopCoroutine(const std::string& routineName);
    void stopAllCoroutines();

    /// Calls the named operation now if this component's class registered it; true when it did.
    bool callMethod(const std::string& methodName);

    template <class T> T* getComponent() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;
    template <class T> std::vector<T*> getComponents() const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

    /// The registered type of this component (a default one for unregistered classes).
    const ComponentType& type() const;

private:
    friend class GameObject;
    friend class World;
    GameObject* _gameObject = nullptr;
    // What the frame loop asks of each component of each hook list, every frame, side by side so
    // that it is one compare: all true once it runs (a started component was awoken, for good).
    struct RunFlags {
        bool enabled = true;
        bool started = false;
        bool objectActive = true; // mirrors the object's activeInHierarchy
        bool awoken = false;
    } _run;
    static_assert(sizeof(RunFlags) == sizeof(std::uint32_t));
    /// Enabled, started and on an active object (each true is a byte of 1).
    bool runsHooks() const {
        std::uint32_t all;
        std::memcpy(&all, &_run, sizeof all);
        return all == 0x01010101u;
    }
    bool _enabledCalled = false; // onEnable ran without a matching onDisable
    long _sequence = 0;
    mutable const ComponentType* _type = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Component types: names, execution order, operations callable by name
// ---------------------------------------------------------------------------------------------

/// A registered component class: its content name, its place in the execution order, its factory
/// and the operations and routines it can be called by name.
class ComponentType {
public:
    using Method = std::function<void(Component&)>;
    using RoutineFactory = std::function<Routine(Component&)>;

    /// The per-frame hooks a class overrides; the frame loop calls only those.
    enum Hook : unsigned { Update = 1, LateUpdate = 2, FixedUpdate = 4, OnGUI = 8, AllHooks = 15 };
    std::string name;
    unsigned hooks = AllHooks;
    /// Lower runs first in every hook phase; equal orders run in creation order.
    int executionOrder = 0;
    const ComponentType* base = nullptr;
    std::function<Component*(GameObject&)> create;
    std::unordered_map<std::string, Method> methods;
    std::unordered_map<std::string, RoutineFactory> routines;

    const Method* findMethod(const std::string& n) const;
    const RoutineFactory* findRoutine(const std::string& n) const;
    bool isA(const ComponentType& other) const;
};

/// Builder returned by ComponentRegistry::add, for the names the class can be called by.
template <class T> class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& t) : _type(t) {}
    ComponentTypeBuilder& method(const std::string& n, void (T::*fn)()) {
        _type.methods[n] = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
        return *this;
    }
    ComponentTypeBuilder& routine(const std::string& n, Routine (T::*fn)()) {
        _type.routines[n] = [fn](Component& c) { return (static_cast<T&>(c).*fn)(); };
        return *this;
    }
    ComponentTypeBuilder& order(int executionOrder) {
        _type.executionOrder = executionOrder;
        return *this;
    }
    ComponentType& type() { return _type; }

private:
    ComponentType& _type;
};

/// Every component class that content names or that is called by name is registered here, once,
/// from its folder's registration function (register_<folder>_types).
class ComponentRegistry {
public:
    /// Registers T (derived from Base, itself registered or Component) under a content name.
    /// The base's methods and routines are inherited; a derived entry with the same name wins.
    template <class T, class Base = Component> static ComponentTypeBuilder<T> add(const std::string& name);
    static const ComponentType* find(const std::string& name);
    static const ComponentType* find(std::type_index type);
    /// The type used for classes nobody registered: order 0, no names.
    static const ComponentType& unregistered();
    /// Grows with every registration: what looked types up by name can tell whether to again.
    static std::uint64_t generation();

private:
    static ComponentType& insert(std::type_index type, std::type_index base, const std::string& name);
};


// ---------------------------------------------------------------------------------------------
// Transforms and game objects
// ---------------------------------------------------------------------------------------------

/// Position, rotation and scale of a game object, in a parent/child hierarchy.
class Transform : public Object {
public:
    explicit Transform(GameObject* owner);
    ~Transform() override;

    GameObject* gameObject() const { return _gameObject; }
    const std::string& name() const;

    /// (A root's world pose is its local one: read inline, without building its matrix.)
    Vector3 position() const { return _parent ? positionBelowParent() : _localPosition; }
    /// (A root's set inline: physics moves an unturned hull so every step.)
    void setPosition(const Vector3& p) {
        if (_parent) return setPositionBelowParent(p);
        _localPosition = p;
        markDirty();
    }
    Quaternion rotation() const { return _parent ? rotationBelowParent() : _localRotation; }
    void setRotation(const Quaternion& q);
    /// The local rotation that setRotation(q) would set, for code that adjusts it before setting it.
    Quaternion localRotationFor(const Quaternion& q) const;
    Vector3 localPosition() const { return _localPosition; }
    void setLocalPosition(const Vector3& p);
    Quaternion localRotation() const { return _localRotation; }
    void setLocalRotation(const Quaternion& q);
    Vector3 localScale() const { return _localScale; }
    void setLocalScale(const Vector3& s);
    /// The world scale, ignoring any skew from rotated non-uniform parents.
    Vector3 lossyScale() const;
    /// Euler angles in degrees in [0, 360), z then x then y.
    Vector3 eulerAngles() const;
    void setEulerAngles(const Vector3& e);
    Vector3 localEulerAngles() const;
    void setLocalEulerAngles(const Vector3& e);
    /// Physics writes every moving body back each step: position and rotation in one. (A hull is a
    /// root, and what physics gives is mostly of unit length, which setRotation keeps as it is:
    /// that case is set inline.)
    void setPositionAndRotation(const Vector3& p, const Quaternion& q) {
        if (_parent || glm::dot(q, q) != 1.0f) return setPoseBelowParentOrTurned(p, q);
        _localPosition = p;
        _localRotation = q;
        markDirty();
    }

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    /// Turns the transform so its forward is `forward` (and up as close to world up as possible).
    void setForward(const Vector3& forward);

    Vector3 transformPoint(const Vector3& local) const;
    Vector3 inverseTransformPoint(const Vector3& world) const;
    Vector3 transformDirection(const Vector3& local) const;
    Vector3 inverseTransformDirection(const Vector3& world) const;
    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;

    /// Rotates by Euler angles (degrees) in local space (default) or world space.
    void rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void rotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void translate(const Vector3& delta, bool worldSpace = false);
    void lookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3(0, 1, 0));
    void lookAt(const Transform* target, const Vector3& worldUp = Vector3(0, 1, 0));

    Transform* parent() const { return _parent; }
    /// Reparents; with worldPositionStays the world pose is kept, else the local one.
    void setParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* getChild(int index) const;
    /// A descendant by name, or by a path of names separated by '/'; inactive ones included.
    Transform* find(const std::string& path) const;
    bool isChildOf(const Transform* other) const;
    int siblingIndex() const;
    const std::vector<Transform*>& children() const { return _children; }

    /// Increases every time the world pose of this transform or a parent changes (physics uses it).
    /// (A root's is its own stamp: read inline.)
    std::uint64_t poseVersion() const { return _parent ? poseVersionOfPath() : _localStamp; }
    /// The newest stamp on the path below the root, and the root: a pose relative to the root
    /// stays the same while this does not change, however the root itself moves.
    std::uint64_t poseVersionBelowRoot(const Transform** root) const;

private:
    friend class GameObject;
    friend class World;
    friend class TransformPath;
    /// Counts the changes of the hierarchy's shape: reparenting and objects taken off or freed.
    static void hierarchyChanged();
    // (TransformPath trusts its kept nodes only while this stays put.)
    static inline std::uint64_t s_hierarchyChanges = 0;
    /// Gives this node's local pose a new stamp (it, or its parent, changed).
    void markDirty() { _localStamp = ++s_poseStamp; }
    /// The rest of setPositionAndRotation: below a parent, or a root's rotation not of unit length.
    void setPoseBelowParentOrTurned(const Vector3& p, const Quaternion& q);
    void setPositionBelowParent(const Vector3& p);
    // Every change of a local pose (or of a parent) takes the next stamp. A node's world pose is
    // stale when the newest stamp along its path to the root differs from the one it was computed
    // at, so a move touches only the node that moved, never its subtree: a hull written back by
    // physics every step has some thirty descendants, most of which nobody reads in that step.
    static inline std::uint64_t s_poseStamp = 0;
    /// Brings the world pose up to date along the path from the root; returns the path's newest stamp.
    std::uint64_t updateWorld() const;
    Vector3 positionBelowParent() const;
    Quaternion rotationBelowParent() const;
    std::uint64_t poseVersionOfPath() const;

    GameObject* _gameObject;
    // The parent and the stamps side by side: walks up a path read only these. The local pose
    // follows at once: a root's pose is read and set with them (physics writes each hull back
    // every step), so both most often lie in one cache line.
    Transform* _parent = nullptr;
    std::uint64_t _localStamp; // 64 bits: the web build's long would wrap within a long session
    Vector3 _localPosition{0, 0, 0};
    Quaternion _localRotation{1, 0, 0, 0};
    mutable std::uint64_t _worldStamp = 0; // the path's newest stamp when _world was computed
    Vector3 _localScale{1, 1, 1};
    std::vector<Transform*> _children;
    mutable Matrix4 _world{1.0f};
    mutable Quaternion _worldRotation{1, 0, 0, 0};
};

/// A transform's path up to its root, kept, for code that asks every frame whether a pose below
/// the root changed: while nothing anywhere was reparented or freed since, the kept nodes are still
/// its ancestors and their stamps are read side by side, without walking up from parent to parent.
class TransformPath {
public:
    /// What node.poseVersionBelowRoot(root) gives. (Read inline: a gun asks every frame.)
    std::uint64_t versionBelowRoot(const Transform& node, const Transform** root) {
        if (&node != _node || _hierarchy != Transform::s_hierarchyChanges || _count < 0)
            return walk(node, root);
        std::uint64_t stamp = 0;
        for (int i = 0; i < _count; ++i)
            stamp = std::max(stamp, _nodes[static_cast<std::size_t>(i)]->_localStamp);
        *root = _root;
        return stamp;
    }

private:
    std::uint64_t walk(const Transform& node, const Transform** root);
    static constexpr int kMaxNodes = 8; // deeper paths are walked every time
    const Transform* _node = nullptr;
    const Transform* _root = nullptr;
    std::uint64_t _hierarchy = 0;
    int _count = -1; // nodes kept below the root, from the node up; -1: none kept
    std::array<const Transform*, kMaxNodes> _nodes{};
};

/// A scene object: name, tag, layer, activity, a transform and components.
class GameObject final : public Object {
public:
    /// Creates an empty active object at the origin in the current world.
    static GameObject* create(const std::string& name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return _name; }
    void setName(const std::string& n) { _name = n; }
    const std::string& tag() const { return _tag; }
    void setTag(const std::string& t) { _tag = t; }
    bool compareTag(const std::string& t) const { return _tag == t; }
    /// Layer 0..31; names from content/project.json (LayerMask).
    int layer() const { return _layer; }
    void setLayer(int layer);
    /// Counts every change of any game object's layer (physics looks at layers only after it moved).
    static unsigned long layerChanges();

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    /// Activating runs awake (first time) and onEnable of its components and its children's;
    /// deactivating runs onDisable and stops their routines.
    void setActive(bool active);

    Transform* transform() { return &_transform; }
    const Transform* transform() const { return &_transform; }

    /// The identity number of the template this object was instantiated from (0 for none).
    int templateHash() const { return _templateHash; }
    void setTemplateHash(int h) { _templateHash = h; }

    /// Adds a component; awake/onEnable run at once when the object is active.
    template <class T, class... Args> T* addComponent(Args&&... args) {
        auto* c = new T(std::forward<Args>(args)...);
        attach(c);
        return c;
    }
    /// Adds a registered component by its content name; null (logged) for an unknown name.
    Component* addComponent(const std::string& typeName);

    template <class T> T* getComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->isAlive()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->isAlive()) out.push_back(t);
        return out;
    }
    /// On this object or its descendants, depth first in hierarchy order.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (Transform* ch : _transform.children())
            if (auto* t = ch->gameObject()->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    /// On this object or its ancestors.
    template <class T> T* getComponentInParent() const {
        for (const GameObject* g = this; g; g = g->_transform.parent() ? g->_transform.parent()->gameObject() : nullptr)
            if (auto* t = g->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    /// Calls the named operation on every component of this object whose class registered it.
    /// Logs when none did and `requireReceiver` is true.
    void sendMessage(const std::string& methodName, bool requireReceiver = false);

    /// The first active object with this name (a path "a/b" finds a child b of a root a).
    static GameObject* find(const std::string& name);
    static GameObject* findWithTag(const std::string& tag);
    static std::vector<GameObject*> findGameObjectsWithTag(const std::string& tag);

    World& world() const { return *_world; }
    /// True for objects kept across scene loads.
    bool survivesSceneLoad() const;

private:
    friend class World;
    friend class Object;
    friend class Transform;
    friend class Component;
    GameObject(World& world, const std::string& name);
    void attach(Component* c);
    template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (T* t : getComponents<T>()) out.push_back(t);
        for (Transform* ch : _transform.children())
            ch->gameObject()->collectInChildren<T>(out, includeInactive);
    }

    World* _world;
    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _dontDestroyOnLoad = false;
    int _templateHash = 0;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
};

// Read by nearly every hook, every frame: inline.
inline Transform* Component::transform() const { return _gameObject ? _gameObject->transform() : nullptr; }

template <class T> T* Component::getComponent() const { return _gameObject->getComponent<T>(); }
template <class T> T* Component::getComponentInChildren(bool includeInactive) const {
    return _gameObject->getComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::getComponentInParent() const { return _gameObject->getComponentInParent<T>(); }
template <class T> std::vector<T*> Component::getComponents() const { return _gameObject->getComponents<T>(); }
template <class T> std::vector<T*> Component::getComponentsInChildren(bool includeInactive) const {
    return _gameObject->getComponentsInChildren<T>(includeInactive);
}

template <class T, class Base> ComponentTypeBuilder<T> ComponentRegistry::add(const std::string& name) {
    static_assert(std::is_base_of_v<Component, T> && std::is_base_of_v<Base, T>);
    ComponentType& t = insert(std::type_index(typeid(T)), std::type_index(typeid(Base)), name);
    // A hook whose member pointer still has Component's type is not overridden anywhere below T.
    t.hooks = (std::is_same_v<decltype(&T::update), void (Component::*)()> ? 0u : ComponentType::Update) |
              (std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()> ? 0u : ComponentType::LateUpdate) |
              (std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()> ? 0u : ComponentType::FixedUpdate) |
              (std::is_same_v<decltype(&T::onGUI), void (Component::*)()> ? 0u : ComponentType::OnGUI);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        t.create = [](GameObject& go) -> Component* { return go.addComponent<T>(); };
    }
    return ComponentTypeBuilder<T>(t);
}

/// Layer names and masks, from content/project.json.
class LayerMask {
public:
    /// The layer's index, or −1 for an unknown name.
    static int nameToLayer(const std::string& name);
    /// The layer's name, or "" for an unnamed layer.
    static std::string layerToName(int layer);
    /// The mask with the bits of the named layers set (unknown names add nothing).
    static int getMask(std::initializer_list<const char*> names);
    static constexpr int everything = ~0;
    /// Installs the 32 layer names (done at start from content/project.json).
    static void setNames(const std::vector<std::string>& names);
};

} // namespace iw
