// The benchmark's reference scene on Bullet alone.
#include "backends/bullet/BulletReferenceScene.h"

#include <btBulletDynamicsCommon.h>

#include "backends/bullet/BulletConvert.h"

namespace iw {

// The order of the members matters: the world takes pointers to the four above it, so they must be
// constructed before it and destroyed after it.
struct BulletReferenceScene::Scene {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::unique_ptr<btBoxShape> floorShape;
    btCollisionObject floor;
    std::unique_ptr<btBoxShape> boxShape;
    std::unique_ptr<btSphereShape> sphereShape;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    // The bodies, the floor and their shapes are declared after the world and so are destroyed
    // before it; they have to leave it first, or it would hold dangling pointers.
    ~Scene() {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        world.removeCollisionObject(&floor);
    }
};

BulletReferenceScene::BulletReferenceScene(const Setup& setup) : _scene(std::make_unique<Scene>()) {
    Scene& s = *_scene;
    s.world.setGravity(btVector3(0, -9.81f, 0));
    // Bullet then refreshes the bounds of active objects only; the resting floor costs nothing per
    // step.
    s.world.setForceUpdateAllAabbs(false);
    // Bullet's box takes half extents: a floor of 40 x 1 x 40 becomes 20, 0.5, 20, and its centre
    // goes to y = -0.5.
    s.floorShape = std::make_unique<btBoxShape>(toBt(setup.floorSize * 0.5f));
    s.floor.setCollisionShape(s.floorShape.get());
    s.floor.setWorldTransform(
        btTransform(btQuaternion::getIdentity(), btVector3(0, -setup.floorSize.y * 0.5f, 0)));
    s.world.addCollisionObject(&s.floor);
    s.boxShape = std::make_unique<btBoxShape>(toBt(setup.boxSize * 0.5f));
    s.sphereShape = std::make_unique<btSphereShape>(setup.sphereRadius);
    for (const Body& b : setup.bodies) {
        // Bodies of one kind share a single shape, which the scene owns.
        btCollisionShape* shape =
            b.box ? static_cast<btCollisionShape*>(s.boxShape.get()) : s.sphereShape.get();
        btVector3 inertia;
        shape->calculateLocalInertia(setup.mass, inertia);
        // Without a motion state, the start pose must come from the construction info.
        btRigidBody::btRigidBodyConstructionInfo info(setup.mass, nullptr, shape, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), toBt(b.position));
        auto body = std::make_unique<btRigidBody>(info);
        body->setDamping(0, setup.angularDamping);
        body->setSleepingThresholds(setup.sleepThreshold, setup.sleepThreshold);
        s.world.addRigidBody(body.get());
        s.bodies.push_back(std::move(body));
    }
}

// Defined here because the unique_ptr needs the complete Scene to delete it.
BulletReferenceScene::~BulletReferenceScene() = default;

// Zero substeps make Bullet advance once by exactly `dt` instead of saving up time for fixed
// steps.
void BulletReferenceScene::step(float dt) { _scene->world.stepSimulation(dt, 0, dt); }

bool BulletReferenceScene::raycast(const Vector3& from, const Vector3& to) const {
    const btVector3 a = toBt(from), b = toBt(to);
    btCollisionWorld::ClosestRayResultCallback ray(a, b);
    _scene->world.rayTest(a, b, ray);
    return ray.hasHit();
}

} // namespace iw
