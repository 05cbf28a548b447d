// Objects, game objects, transforms, components, the component registry and layer names.
#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/World.h"
#include "platform/math.h"

namespace iw {

namespace {
// Incremented before use, so the first object gets id 1. Atomic, so objects made on different
// threads still get different ids.
std::atomic<int> nextInstanceId{0};

// Needs a current World. The assert reports a missing one only in builds without NDEBUG; elsewhere
// the null pointer would be dereferenced.
World& currentWorld() {
    World* w = World::current();
    assert(w && "no current World: create one and call makeCurrent() before making objects");
    return *w;
}
} // namespace

// ----- Object -------------------------------------------------------------------------------

Object::Object() : _instanceId(++nextInstanceId), _life(std::make_shared<LifeToken>()) {}
// For an object that lives and dies with another one: both hold the same token, yet each has its
// own instance id. Transform uses it with its game object's token.
Object::Object(std::shared_ptr<LifeToken> sharedLife) : _instanceId(++nextInstanceId), _life(std::move(sharedLife)) {}
Object::~Object() = default;

// A Transform cannot go alone, so destroying one means destroying its game object. The world only
// gets the request here, together with the delay. Null and a component that is attached to nothing
// are ignored.
void Object::destroy(Object* object, float delay) {
    if (!object) return;
    if (auto* t = dynamic_cast<Transform*>(object)) object = t->gameObject();
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        go->world().scheduleDestroy(go, delay);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->gameObject()) c->gameObject()->world().scheduleDestroy(c, delay);
    }
}

// Chooses its target as destroy does, but has the world remove it within this call, so the
// caller's pointer must not be used afterwards.
void Object::destroyImmediate(Object* object) {
    if (!object) return;
    if (auto* t = dynamic_cast<Transform*>(object)) object = t->gameObject();
    if (auto* go = dynamic_cast<GameObject*>(object)) go->world().destroyNow(go);
    else if (auto* c = dynamic_cast<Component*>(object); c && c->gameObject()) c->gameObject()->world().destroyNow(c);
}

// The mark goes on the root of the hierarchy, since survivesSceneLoad looks only there. A marked
// root that is later put under another object follows the new root's mark.
void Object::dontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    object->transform()->root()->gameObject()->_dontDestroyOnLoad = true;
}

// ----- Transform ----------------------------------------------------------------------------

const std::string& Transform::name() const { return _gameObject->name(); }

void Transform::hierarchyChanged() { ++s_hierarchyChanges; }

// Records the nodes from this one up to, but not including, the root, and returns the newest local
// stamp among them. The root's own stamp is left out, so moving only the root does not change the
// result; for a root itself it is 0. The hierarchy counter is noted as well, so that a later
// parent change or a destroyed object can be noticed before the stored pointers are used.
std::uint64_t TransformPath::walk(const Transform& node, const Transform** root) {
    _node = &node;
    _hierarchy = Transform::s_hierarchyChanges;
    _count = 0;
    std::uint64_t stamp = 0;
    const Transform* t = &node;
    for (; t->_parent; t = t->_parent) {
        stamp = std::max(stamp, t->_localStamp);
        // A path of more than kMaxNodes sets the count to -1, and the first test keeps it there.
        // The loop still runs on, because the stamp and the root are needed for deep paths too.
        if (_count >= 0 && _count < kMaxNodes) _nodes[static_cast<std::size_t>(_count++)] = t;
        else _count = -1;
    }
    _root = t;
    *root = t;
    return stamp;
}

// Runs while the owning GameObject is still being constructed. Only the life token is read from
// the owner, and that belongs to its Object base, which is complete by then.
Transform::Transform(GameObject* owner)
    : Object(owner->lifeToken()), _gameObject(owner), _localStamp(++s_poseStamp) {}
Transform::~Transform() = default;

namespace {
/// translate × rotate × scale, built column by column: the product has exactly these columns, and
/// two 4×4 products per transform per update were a good part of every moving hull's cost.
Matrix4 localMatrix(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    // Multiplying the columns of the rotation applies the scale first and the rotation after it: a
    // scale of 2 on x doubles the rotated x axis, wherever it points.
    Matrix4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vector4(position, 1.0f);
    return m;
}
} // namespace

// Brings the cached world pose up to date, ancestors first, and returns the newest stamp on the
// path to the root. A cache built at stamp 5 is rebuilt once the parent reports 7, since max(5, 7)
// differs from 5. This relies on every pose change taking a new, higher stamp. Though const, it
// writes the cache, so threads reading the same hierarchy need synchronisation.
std::uint64_t Transform::updateWorld() const {
    const std::uint64_t parentStamp = _parent ? _parent->updateWorld() : 0;
    const std::uint64_t stamp = std::max(_localStamp, parentStamp);
    if (stamp == _worldStamp) return stamp;
    const Matrix4 local = localMatrix(_localPosition, _localRotation, _localScale);
    if (_parent) {
        // Both are affine (last row 0 0 0 1): the parent's translation adds to the last column only.
        const Matrix4& p = _parent->_world;
        for (int c = 0; c < 3; ++c)
            _world[c] = p[0] * local[c].x + p[1] * local[c].y + p[2] * local[c].z;
        _world[3] = p[0] * local[3].x + p[1] * local[3].y + p[2] * local[3].z + p[3];
        // The rotation is carried along as a quaternion rather than taken from the matrix, whose
        // columns also contain the scale. Normalising at each level keeps rounding errors from
        // growing with depth.
        _worldRotation = Rotations::normalized(_parent->_worldRotation * _localRotation);
    } else {
        _world = local;
        _worldRotation = _localRotation;
    }
    // Stored last, once matrix and rotation both belong to this stamp.
    _worldStamp = stamp;
    return stamp;
}

// The same number updateWorld would return, without computing any matrix: enough to tell whether
// the world pose has changed.
std::uint64_t Transform::poseVersionOfPath() const {
    std::uint64_t stamp = _localStamp;
    for (const Transform* t = _parent; t; t = t->_parent)
        stamp = std::max(stamp, t->_localStamp);
    return stamp;
}

// Leaves out the root's stamp, so the result stays the same while the whole hierarchy moves as
// one. A node without a parent gives 0 and is its own root.
std::uint64_t Transform::poseVersionBelowRoot(const Transform** root) const {
    std::uint64_t stamp = 0;
    const Transform* t = this;
    for (; t->_parent; t = t->_parent)
        stamp = std::max(stamp, t->_localStamp);
    *root = t;
    return stamp;
}

// Returns the world position. There must be a parent, as it is used without a test.
Vector3 Transform::positionBelowParent() const {
    // Most reads of a node below a moved hull want only its position (a centre of mass, a muzzle
    // for a range): its last column, worked out as updateWorld would, without the rest of the pose.
    const std::uint64_t parentStamp = _parent->updateWorld();
    // The cached column may be used only while its stamp is current. Otherwise the position is
    // computed below without being stored, and the next updateWorld still sees the node as out of
    // date.
    if (std::max(_localStamp, parentStamp) == _worldStamp) return Vector3(_world[3]);
    const Matrix4& p = _parent->_world;
    const Vector3& l = _localPosition;
    return Vector3(p[0] * l.x + p[1] * l.y + p[2] * l.z + p[3]);
}

// Takes a world position and stores it relative to the parent, which must exist.
void Transform::setPositionBelowParent(const Vector3& p) {
    setLocalPosition(_parent->inverseTransformPoint(p));
}

Quaternion Transform::rotationBelowParent() const {
    updateWorld();
    return _worldRotation;
}

// Turns a world rotation into one relative to the parent. With the parent at 90° and q at 120°
// about the same axis, the result is 30°. A root's local rotation is its world rotation.
Quaternion Transform::localRotationFor(const Quaternion& q) const {
    const Quaternion local = _parent ? glm::inverse(_parent->rotation()) * q : q;
    // Normalised as the product and again as a local rotation: seeded runs depend on the last bits.
    // A rotation of unit length passes both unchanged (physics writes such back every step), so its
    // length is tested once.
    if (glm::dot(local, local) == 1.0f) return local;
    return Rotations::normalized(glm::normalize(local));
}

void Transform::setRotation(const Quaternion& q) {
    _localRotation = localRotationFor(q);
    markDirty();
}

void Transform::setLocalPosition(const Vector3& p) {
    _localPosition = p;
    markDirty();
}
void Transform::setLocalRotation(const Quaternion& q) {
    _localRotation = Rotations::normalized(q);
    markDirty();
}
void Transform::setLocalScale(const Vector3& s) {
    _localScale = s;
    markDirty();
}

// Multiplies the scales component by component and ignores rotations between the levels: (3, 1, 1)
// below (2, 1, 1) gives (6, 1, 1). Below a turned, unevenly scaled parent this is only an
// approximation of the real matrix.
Vector3 Transform::lossyScale() const {
    Vector3 s = _localScale;
    for (Transform* p = _parent; p; p = p->_parent) s *= p->_localScale;
    return s;
}

Vector3 Transform::eulerAngles() const { return Rotations::eulerAngles(rotation()); }
void Transform::setEulerAngles(const Vector3& e) { setRotation(Rotations::euler(e)); }
Vector3 Transform::localEulerAngles() const { return Rotations::eulerAngles(_localRotation); }
void Transform::setLocalEulerAngles(const Vector3& e) { setLocalRotation(Rotations::euler(e)); }

// Sets world position and rotation with a single new stamp. Both are converted through the parent
// alone, so neither depends on the other having been set first.
void Transform::setPoseBelowParentOrTurned(const Vector3& p, const Quaternion& q) {
    _localPosition = _parent ? _parent->inverseTransformPoint(p) : p;
    _localRotation = localRotationFor(q);
    markDirty();
}

Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }
Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }
void Transform::setForward(const Vector3& f) { setRotation(Rotations::lookRotation(f)); }

Vector3 Transform::transformPoint(const Vector3& local) const {
    updateWorld();
    return Vector3(_world * Vector4(local, 1.0f));
}
// Inverts the matrix on every call. Each scale on the path must be non-zero on all axes, or there
// is no inverse.
Vector3 Transform::inverseTransformPoint(const Vector3& world) const {
    updateWorld();
    return Vector3(glm::inverse(_world) * Vector4(world, 1.0f));
}
// Uses the rotation alone, so a direction keeps its length whatever the scale. Points go through
// the full matrix instead, which also scales and moves them.
Vector3 Transform::transformDirection(const Vector3& local) const { return rotation() * local; }
Vector3 Transform::inverseTransformDirection(const Vector3& world) const { return glm::inverse(rotation()) * world; }
Matrix4 Transform::localToWorldMatrix() const {
    updateWorld();
    return _world;
}
Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// The side of the product decides the axes: q on the left turns about the world's axes, q on the
// right about the object's own.
void Transform::rotate(const Vector3& e, bool worldSpace) {
    Quaternion q = Rotations::euler(e);
    if (worldSpace) setRotation(q * rotation());
    else setLocalRotation(_localRotation * q);
}

// Turns the offset from the point and then the object itself by the same rotation. With the point
// at (1, 0, 0), the object at (3, 0, 0) and 180° about y, the offset (2, 0, 0) becomes (-2, 0, 0)
// and the object lands at (-1, 0, 0).
void Transform::rotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = Rotations::angleAxis(degrees, axis);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::translate(const Vector3& d, bool worldSpace) {
    setPosition(position() + (worldSpace ? d : transformDirection(d)));
}

void Transform::lookAt(const Vector3& p, const Vector3& up) {
    Vector3 dir = p - position();
    // A target at practically the same place gives no direction to look in, so the rotation stays
    // as it was.
    if (glm::length(dir) < 1e-6f) return;
    setRotation(Rotations::lookRotation(dir, up));
}
void Transform::lookAt(const Transform* t, const Vector3& up) {
    if (t) lookAt(t->position(), up);
}

// Moves this node under another parent, or makes it a root when parent is null. The node becomes
// the last child of its new parent. Asking for the present parent, for itself or for one of its
// own descendants changes nothing.
void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent || parent == this) return;
    if (parent && parent->isChildOf(this)) return; // would make a cycle
    // Read while the old parent is still linked; after the change these getters would work from
    // the new one.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (_parent) {
        auto& sib = _parent->_children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    _parent = parent;
    // Marks every TransformPath recorded so far as out of date, since its list of ancestors may no
    // longer be right.
    hierarchyChanged();
    if (_parent) _parent->_children.push_back(this);
    if (worldPositionStays) {
        // A world scale of 6 under a parent whose scale is 2 becomes a local scale of 3.
        _localScale = ws / (_parent ? _parent->lossyScale() : Vector3(1));
        markDirty();
        setPosition(wp);
        setRotation(wr);
    } else {
        // The local values are unchanged but the world pose is not, so a new stamp is needed. With
        // an own stamp of 9 and parents at 4 and then 3, the maximum would stay 9 and the old
        // cached matrix would pass as current.
        markDirty();
    }
    // Done after linking, because the new parent now decides whether the object is active in the
    // hierarchy. The world is told only when that answer changes.
    GameObject* go = _gameObject;
    bool parentActive = !_parent || _parent->_gameObject->activeInHierarchy();
    bool nowActive = go->activeSelf() && parentActive;
    if (nowActive != go->activeInHierarchy()) {
        if (nowActive) go->world().objectActivated(*go);
        else go->world().objectDeactivated(*go);
    }
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->_parent) t = t->_parent;
    return const_cast<Transform*>(t);
}

Transform* Transform::getChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return _children[index];
}

// Looks among direct children and follows the path one name at a time: "Turret/Barrel" splits into
// head "Turret" and the rest "Barrel". When a child of the right name lacks the rest, the next one
// of the same name is tried. Inactive children are found, destroyed ones are not.
Transform* Transform::find(const std::string& path) const {
    auto slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (Transform* c : _children) {
        if (c->name() != head || !c->_gameObject->isAlive()) continue;
        if (slash == std::string::npos) return c;
        if (Transform* t = c->find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

// Also true for the node itself, as the walk starts there.
bool Transform::isChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == other) return true;
    return false;
}

int Transform::siblingIndex() const {
    if (!_parent) return 0;
    auto& s = _parent->_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// ----- GameObject ---------------------------------------------------------------------------

GameObject::GameObject(World& world, const std::string& name) : _world(&world), _name(name), _transform(this) {}
// A TransformPath keeps raw pointers to transforms, and this object's transform goes with it, so
// recorded paths must be seen as outdated.
GameObject::~GameObject() { Transform::hierarchyChanged(); }

GameObject* GameObject::create(const std::string& name) { return currentWorld().createGameObject(name); }

namespace {
unsigned long g_layerChanges = 0;
} // namespace

void GameObject::setLayer(int layer) {
    assert(layer >= 0 && layer < 32 && "layers are 0..31");
    // Builds without asserts still keep the layer within 0..31, so that it stays a usable bit
    // number for masks.
    const int clamped = std::clamp(layer, 0, 31);
    if (clamped == _layer) return;
    _layer = clamped;
    // Counts real changes only; setting the same layer again returns earlier. Code that caches by
    // layer can compare this number.
    ++g_layerChanges;
}

unsigned long GameObject::layerChanges() { return g_layerChanges; }

void GameObject::setActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    // An object is active only if all its ancestors are. Below an inactive parent the new setting
    // is just remembered, and the world hears nothing.
    bool parentActive = !_transform.parent() || _transform.parent()->gameObject()->activeInHierarchy();
    bool nowActive = active && parentActive;
    if (nowActive == _activeInHierarchy) return;
    if (nowActive) _world->objectActivated(*this);
    else _world->objectDeactivated(*this);
}

// Takes ownership of the component. Its _gameObject is set before the world is told, so the world
// can already reach the object through it.
void GameObject::attach(Component* c) {
    c->_gameObject = this;
    _components.emplace_back(c);
    _world->attachComponent(c);
}

Component* GameObject::addComponent(const std::string& typeName) {
    const ComponentType* t = ComponentRegistry::find(typeName);
    // A type can be registered without a create function; it is refused just like an unknown name.
    if (!t || !t->create) {
        Debug::log("addComponent: unknown component type '" + typeName + "' on '" + _name + "'");
        return nullptr;
    }
    return t->create(*this);
}

// Calls the method on each component that has it, its own or inherited from a registered base.
// Neither the enabled flag nor the object's active state is checked, so disabled components
// receive it too.
void GameObject::sendMessage(const std::string& methodName, bool requireReceiver) {
    bool received = false;
    // Copy: a receiver may add or remove components.
    std::vector<Ref<Component>> targets;
    for (auto& c : _components) targets.emplace_back(c.get());
    for (auto& r : targets) {
        Component* c = r.get();
        // An earlier receiver may have destroyed this one in the meantime.
        if (!c || !c->isAlive()) continue;
        if (const auto* m = c->type().findMethod(methodName)) {
            (*m)(*c);
            received = true;
        }
    }
    if (!received && requireReceiver) Debug::log("sendMessage '" + methodName + "' has no receiver on '" + _name + "'");
}

GameObject* GameObject::find(const std::string& name) { return currentWorld().find(name); }

GameObject* GameObject::findWithTag(const std::string& tag) {
    for (GameObject* g : currentWorld().allObjects())
        if (g->_activeInHierarchy && g->isAlive() && g->_tag == tag) return g;
    return nullptr;
}

std::vector<GameObject*> GameObject::findGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (GameObject* g : currentWorld().allObjects())
        if (g->_activeInHierarchy && g->isAlive() && g->_tag == tag) out.push_back(g);
    return out;
}

bool GameObject::survivesSceneLoad() const { return _transform.root()->gameObject()->_dontDestroyOnLoad; }

// ----- Component ----------------------------------------------------------------------------

Component::Component() = default;
Component::~Component() = default;

const std::string& Component::name() const { return _gameObject->name(); }
const std::string& Component::tag() const { return _gameObject->tag(); }
bool Component::compareTag(const std::string& t) const { return _gameObject->compareTag(t); }
bool Component::isActiveAndEnabled() const {
    return _run.enabled && _gameObject && _gameObject->activeInHierarchy();
}

// Keeps onEnable and onDisable strictly in turn: _enabledCalled remembers which ran last. Before
// the component is awoken, or while its object is inactive, only the flag changes.
void Component::setEnabled(bool enabled) {
    if (_run.enabled == enabled) return;
    _run.enabled = enabled;
    // Told to the world before the early return below, so enabling a component on an inactive
    // object is reported as well.
    if (enabled && _gameObject) _gameObject->world().componentEnabled();
    if (!_gameObject || !_gameObject->activeInHierarchy() || !_run.awoken) return;
    if (enabled && !_enabledCalled) {
        _enabledCalled = true;
        onEnable();
    } else if (!enabled && _enabledCalled) {
        _enabledCalled = false;
        onDisable();
    }
}

// Looks the class up once and keeps the answer, even when it is the unregistered type, so classes
// must be registered before this is first called. It must not be called from a constructor either:
// there typeid names the class under construction, not the final one.
const ComponentType& Component::type() const {
    if (!_type) {
        const ComponentType* t = ComponentRegistry::find(std::type_index(typeid(*this)));
        _type = t ? t : &ComponentRegistry::unregistered();
    }
    return *_type;
}

void Component::invoke(const std::string& methodName, float delay) {
    _gameObject->world().scheduleInvoke(*this, methodName, delay, 0, false);
}
void Component::invokeRepeating(const std::string& methodName, float delay, float rate) {
    _gameObject->world().scheduleInvoke(*this, methodName, delay, rate, true);
}
// A null name means every pending call of this component.
void Component::cancelInvoke() { _gameObject->world().cancelInvokes(*this, nullptr); }
void Component::cancelInvoke(const std::string& methodName) { _gameObject->world().cancelInvokes(*this, &methodName); }
bool Component::isInvoking(const std::string& methodName) const {
    return _gameObject->world().isInvoking(*this, &methodName);
}
bool Component::isInvoking() const { return _gameObject->world().isInvoking(*this, nullptr); }

bool Component::callMethod(const std::string& methodName) {
    const auto* m = type().findMethod(methodName);
    if (!m) return false;
    (*m)(*this);
    return true;
}

RoutineId Component::startCoroutine(Routine routine) {
    // From here on this method owns the coroutine, so each way out must either hand the handle to
    // the world or destroy it; otherwise its frame leaks.
    Routine::Handle h = routine.release();
    if (!h) return {};
    if (!_gameObject->activeInHierarchy() || !isAlive()) {
        h.destroy();
        return {};
    }
    return RoutineId{_gameObject->world().startRoutine(*this, h, "")};
}

RoutineId Component::startCoroutine(const std::string& routineName) {
    detail::requireRegistered(*this, routineName);
    const auto* f = type().findRoutine(routineName);
    if (!f) {
        Debug::log(type().name + ": no routine named '" + routineName + "'");
        return {};
    }
    // Tested before the factory runs, so there is no coroutine frame to clean up.
    if (!_gameObject->activeInHierarchy() || !isAlive()) return {};
    Routine r = (*f)(*this);
    Routine::Handle h = r.release();
    if (!h) return {};
    return RoutineId{_gameObject->world().startRoutine(*this, h, routineName)};
}

void Component::stopCoroutine(RoutineId id) {
    if (id.valid()) _gameObject->world().stopRoutines(*this, id.id, nullptr);
}
void Component::stopCoroutine(const std::string& routineName) {
    _gameObject->world().stopRoutines(*this, 0, &routineName);
}
// Id 0 together with a null name selects all routines of this component; the two overloads above
// fill in one or the other.
void Component::stopAllCoroutines() { _gameObject->world().stopRoutines(*this, 0, nullptr); }

// ----- Component registry -------------------------------------------------------------------

namespace {
std::string className(std::type_index type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence free as the deleter. If it fails, the
    // raw type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? demangled.get() : type.name();
}
} // namespace

void detail::programmerError(const std::string& what) {
    std::fprintf(stderr, "ironwake: programming error: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// Calling by name needs a registered class. The check compares addresses, which works because
// unregistered always returns the same object.
void detail::requireRegistered(const Component& c, const std::string& name) {
    if (&c.type() != &ComponentRegistry::unregistered()) return;
    programmerError("component class " + className(std::type_index(typeid(c))) +
                    " is called by the name '" + name +
                    "' but was never registered: add ComponentRegistry::add<" +
                    className(std::type_index(typeid(c))) +
                    ">(...) to its folder's register_<folder>_types.cpp");
}

namespace {
// Each ComponentType has its own allocation and is never removed, so the raw pointers in byName,
// in base and in Component::_type stay valid as the maps grow.
struct Registry {
    std::unordered_map<std::type_index, std::unique_ptr<ComponentType>> byType;
    std::unordered_map<std::string, ComponentType*> byName;
    std::unordered_map<std::type_index, std::type_index> pendingBase;
};
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

// Searches the class first and then its bases, so a derived class's entry hides one of the same
// name further up.
const ComponentType::Method* ComponentType::findMethod(const std::string& n) const {
    for (const ComponentType* t = this; t; t = t->base)
        if (auto it = t->methods.find(n); it != t->methods.end()) return &it->second;
    return nullptr;
}

const ComponentType::RoutineFactory* ComponentType::findRoutine(const std::string& n) const {
    for (const ComponentType* t = this; t; t = t->base)
        if (auto it = t->routines.find(n); it != t->routines.end()) return &it->second;
    return nullptr;
}

bool ComponentType::isA(const ComponentType& other) const {
    for (const ComponentType* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

namespace {
std::uint64_t g_registrations = 0;
}

std::uint64_t ComponentRegistry::generation() { return g_registrations; }

// Adds a type, or updates it if already present: the same object is reused, so pointers to it
// remain valid. Except for Component itself, the base must be registered first, or the program
// aborts.
ComponentType& ComponentRegistry::insert(std::type_index type, std::type_index base, const std::string& name) {
    Registry& r = registry();
    ++g_registrations;
    if (base != std::type_index(typeid(Component)) && !r.byType.count(base))
        detail::programmerError("component class " + className(type) + " (\"" + name +
                                "\") is registered before its base class " + className(base) +
                                ": register " + className(base) + " first");
    auto& slot = r.byType[type];
    if (!slot) slot = std::make_unique<ComponentType>();
    slot->name = name;
    if (auto b = r.byType.find(base); b != r.byType.end()) {
        slot->base = b->second.get();
        // An order of 0 counts as not set and takes the base's. It is copied now, so a base's
        // order changed later does not reach types already registered.
        if (slot->executionOrder == 0) slot->executionOrder = slot->base->executionOrder;
    }
    r.byName[name] = slot.get();
    return *slot;
}

const ComponentType* ComponentRegistry::find(const std::string& name) {
    auto& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::find(std::type_index type) {
    auto& r = registry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second.get();
}

const ComponentType& ComponentRegistry::unregistered() {
    static const ComponentType t = [] {
        ComponentType u;
        u.name = "Component";
        return u;
    }();
    return t;
}

// ----- Layers -------------------------------------------------------------------------------

namespace {
std::vector<std::string>& layerNames() {
    static std::vector<std::string> names = [] {
        std::vector<std::string> n(32);
        n[0] = "Default";
        return n;
    }();
    return names;
}
} // namespace

int LayerMask::nameToLayer(const std::string& name) {
    auto& n = layerNames();
    // An empty name gives -1; without that test it would match the first layer that has no name.
    for (int i = 0; i < 32; ++i)
        if (!name.empty() && n[i] == name) return i;
    return -1;
}

std::string LayerMask::layerToName(int layer) {
    if (layer < 0 || layer >= 32) return "";
    return layerNames()[layer];
}

int LayerMask::getMask(std::initializer_list<const char*> names) {
    int mask = 0;
    // Names without a layer are skipped. Layers 0 and 3 give 1 | 8 = 9.
    for (const char* n : names)
        if (int l = nameToLayer(n); l >= 0) mask |= 1 << l;
    return mask;
}

void LayerMask::setNames(const std::vector<std::string>& names) {
    auto& n = layerNames();
    // Replaces all 32 names, including layer 0's "Default". Slots beyond the given list are
    // cleared and entries after the 32nd are ignored.
    for (int i = 0; i < 32; ++i) n[i] = i < static_cast<int>(names.size()) ? names[i] : "";
}

} // namespace iw
