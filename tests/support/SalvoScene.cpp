/*
 * Builds a sea battle in its own world and keeps projectiles flying between two lines of vehicles.
 * setUpContent has to come first, because the constructor relies on the content root, layers and
 * component types it sets up. The constructor places the sea and the vehicles and runs some
 * frames; after that each step restores the vehicles' health, refills the lists of live
 * projectiles and advances the world. Shells are built and launched here, while torpedoes and
 * rockets are released by the vehicles and then looked up in the world's object list. Picks and
 * aim draw on a random generator seeded with a fixed value.
 */
#include "support/SalvoScene.h"

#include <algorithm>

#include "backends/bullet/BulletPhysics.h"
#include "behaviours/AbstractBehaviourScript.h"
#include "controls/register_camera_types.h"
#include "data/Registry.h"
#include "engine/Content.h"
#include "game/GameManager.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "vehicles/WaterVehicleScript.h"
#include "vehicles/register_vehicles_types.h"
#include "weapons/BulletScript.h"
#include "weapons/GunScript.h"
#include "weapons/ProjectileLayers.h"
#include "weapons/RocketScript.h"
#include "weapons/TorpedoScript.h"
#include "weapons/register_weapons_types.h"

namespace iw::test {

namespace {

constexpr int kSettleFrames = 20;
constexpr float kLineSpacing = 60, kFirstInLine = -210, kFriendLine = 30, kEnemyLine = 270;
constexpr float kShellSpeed = 350, kShellDamage = 5, kMuzzleClearance = 9;
constexpr float kAimSpreadX = 30, kAimSpreadY = 8;
const Vector3 kSalvoCamera(0, 40, -120);
constexpr float kSalvoCameraPitch = 10;

/// Holds a vehicle still: no orders.
class Helm : public AbstractBehaviourScript {};

// Drops entries whose object is gone before counting, so the list itself shrinks; the null test
// must come first because the second one dereferences.
template <class T> int alive(std::vector<Ref<T>>& list) {
    std::erase_if(list, [](const Ref<T>& r) { return !r || !r->gameObject()->isAlive(); });
    return static_cast<int>(list.size());
}

} // namespace

void SalvoScene::setUpContent() {
    Resources::setContentRoot(IRONWAKE_CONTENT_DIR);
    std::vector<std::pair<int, int>> ignored;
    content::loadProject(std::string(IRONWAKE_CONTENT_DIR) + "/project.json", ignored);
    for (auto [a, b] : ignored)
        Physics::ignoreLayerCollision(a, b, true);
    registerRenderTypes();
    registerPhysicsTypes();
    registerVehiclesTypes();
    registerWeaponsTypes();
    registerCameraTypes();
    GameManager::instance().gameType = GameManager::GameType::BATTLE;
}

Camera* SalvoScene::addSea(const Vector3& at) {
    GameObject::create("Look")->addComponent<SceneRenderSettings>()->awake();
    GameObject* sun = GameObject::create("Sun");
    sun->transform()->setRotation(Rotations::euler(40, -30, 0));
    sun->addComponent<Light>();
    GameObject* sea = GameObject::create("Sea");
    sea->setLayer(LayerMask::nameToLayer("Water"));
    // With a height of 100 and its centre at -50, the box reaches from -100 up to the surface at
    // 0.
    sea->transform()->setPosition(Vector3(0, -50, 0));
    auto* box = sea->addComponent<BoxCollider>();
    box->setSize(Vector3(5000, 100, 5000));
    box->setIsTrigger(true);
    GameObject* camera = GameObject::create("MainCamera");
    camera->setTag("MainCamera");
    camera->transform()->setPosition(at);
    Camera* cam = camera->addComponent<Camera>();
    cam->farClipPlane = 950;
    cam->cullingMask = LayerMask::everything & ~(1 << LayerMask::nameToLayer("UI"));
    return cam;
}

GameObject* SalvoScene::addVehicle(const std::string& name, const std::string& side, const Vector3& at,
                                   float yaw) {
    GameObject* v =
        Object::instantiate(Resources::load("PlayerShips/" + name), at, Rotations::euler(0, yaw, 0));
    v->setTag(side);
    v->setLayer(LayerMask::nameToLayer(side));
    v->setActive(true);
    v->getComponent<WaterVehicleScript>()->behaviourScript = v->addComponent<Helm>();
    return v;
}

SalvoScene::SalvoScene(int vehicles, bool projectiles) : _projectiles(projectiles) {
    Random::initState(7);
    world.makeCurrent();
    world.setPhysics(makeBulletPhysics());
    addSea(kSalvoCamera)->transform()->setRotation(Rotations::euler(kSalvoCameraPitch, 0, 0));
    Registry::playerCurrentPosition = Vector3(0, 0, 150);
    for (int i = 0; i < vehicles; ++i) {
        // Even indices are friends, odd ones enemies, and each pair shares a column: i = 5 is an
        // enemy at x = -210 + 60 * 2 = -90, z = 270.
        const bool enemy = i % 2 == 1;
        const Vector3 at(kFirstInLine + kLineSpacing * static_cast<float>(i / 2), 0,
                         enemy ? kEnemyLine : kFriendLine);
        GameObject* v =
            addVehicle(kVehicleNames[i % 8], enemy ? "Enemy" : "Friend", at, enemy ? 270.0f : 90.0f);
        (enemy ? _enemies : _friends).push_back(v->getComponent<WaterVehicleScript>());
    }
    // step() also tops up, so with projectiles the salvo is already in flight when the constructor
    // returns; 20 frames make 0.5 s.
    for (int i = 0; i < kSettleFrames; ++i)
        step();
}

// Cleared in the body, while the lists of references still exist; members are destroyed only
// afterwards.
SalvoScene::~SalvoScene() { world.clear(); }

void SalvoScene::step() {
    // Restored before the world moves, so damage does not add up from frame to frame. The side
    // lists hold plain pointers, so a vehicle must stay in the world as long as they are used.
    for (auto* group : {&_friends, &_enemies})
        for (WaterVehicleScript* v : *group)
            v->health = AbstractWaterObjectScript::fullHealth;
    if (_projectiles) topUp();
    world.step(kFrame);
}

// The side must not be empty; topUp returns early when either is, as with a single vehicle.
WaterVehicleScript* SalvoScene::pick(bool enemy) {
    auto& side = enemy ? _enemies : _friends;
    return side[static_cast<std::size_t>(Random::range(0, static_cast<int>(side.size())))];
}

void SalvoScene::topUp() {
    if (_friends.empty() || _enemies.empty()) return;
    while (alive(_shells) < kShells)
        shell();
    while (alive(_torpedoes) < kTorpedoes)
        torpedo();
    while (alive(_rockets) < kRockets)
        rocket();
}

/// A shell from a random gun of either side at a random vehicle of the other.
void SalvoScene::shell() {
    const bool enemy = Random::value() < 0.5f;
    WaterVehicleScript* from = pick(enemy);
    WaterVehicleScript* to = pick(!enemy);
    // The first gun and its first barrel are used; a vehicle without guns fires from 5 above its
    // position.
    GunScript* gun = from->weapons.guns.empty() ? nullptr : from->weapons.guns.front().get();
    const Vector3 start = gun ? gun->barrelOut.front()->position() : from->position() + Vector3(0, 5, 0);
    const Vector3 target = to->position() + Vector3(Random::range(-kAimSpreadX, kAimSpreadX),
                                                    Random::range(0.0f, kAimSpreadY), 0);
    // Unit length, so the shell starts 9 past the muzzle and leaves at 350, covering the 240
    // between the lines in about 0.7 s, some 27 frames.
    const Vector3 d = Vectors::normalized(target - start);
    GameObject* s = Object::instantiate(Resources::load("Shells/Shell_medium"), start + kMuzzleClearance * d,
                                        Rotations::lookRotation(d));
    ProjectileLayers::setRecursively(*s, ProjectileLayers::forLauncher(from->gameObject()->layer()));
    auto* b = s->getComponent<BulletScript>();
    b->ignoreLayer = from->gameObject()->layer();
    b->damage = kShellDamage;
    s->setActive(true);
    s->getComponent<Rigidbody>()->addForce(d * kShellSpeed, ForceMode::VelocityChange);
    _shells.push_back(b);
}

void SalvoScene::torpedo() {
    const bool enemy = Random::value() < 0.5f;
    WaterVehicleScript* from = pick(enemy);
    from->releaseTorpedo(from->getTorpedoInitialPosition(), pick(!enemy)->position(), "Torpedo");
    track(_torpedoes);
}

void SalvoScene::rocket() {
    const bool enemy = Random::value() < 0.5f;
    pick(enemy)->releaseRocket("Rocket", pick(!enemy)->transform());
    track(_rockets);
}

/// Counts the projectile a release just created (the newest object of its kind); a release that
/// created nothing counts as one in flight, so the top-up always ends.
template <class T> void SalvoScene::track(std::vector<Ref<T>>& list) {
    const auto objects = world.allObjects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (T* t = (*it)->getComponent<T>()) {
            // With 19 torpedoes in flight and a release that made none, the newest one found is
            // already listed; the last entry is then repeated, the list reaches 20 and the loop in
            // topUp ends. Both copies drop out together in alive() once that torpedo is gone.
            const bool counted =
                std::any_of(list.begin(), list.end(), [t](const Ref<T>& r) { return r.get() == t; });
            list.push_back(counted ? list.back() : Ref<T>(t));
            return;
        }
}

} // namespace iw::test
