// The game's step of Bullet's world leaves out Bullet's per-step loops over the bodies: the same
// scene stepped by it and by Bullet's own stepSimulation must stay the same to the last bit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "backends/bullet/SingleStepWorld.h"

namespace {

constexpr float kStep = 1.0f / 50.0f;
constexpr int kSteps = 300; // long enough for a resting box to fall asleep

/// Boxes set up as the game's backend sets up its bodies (no gravity of Bullet's, no damping),
/// thrown at each other, a resting one, a static floor and, if asked, a kinematic pusher.
struct Scene {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape box{btVector3(1, 1, 1)};
    btBoxShape floor{btVector3(50, 1, 50)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRigidBody* pusher = nullptr;

    Scene(bool trimmed, bool kinematic) {
        if (trimmed) {
            auto w = std::make_unique<iw::SingleStepWorld>(&dispatcher, &broadphase, &solver, &configuration);
            w->setMayHoldKinematicBodies(kinematic);
            world = std::move(w);
        } else {
            world =
                std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
        }
        world->setGravity(btVector3(0, 0, 0));
        add(&floor, 0, btVector3(0, -3, 0), btVector3(0, 0, 0), btVector3(0, 0, 0));
        add(&box, 2, btVector3(-6, 0.1f, 0), btVector3(8, -0.5f, 0.3f), btVector3(0.2f, 1.5f, 0));
        add(&box, 3, btVector3(6, 0, 0.5f), btVector3(-7, 0, 0), btVector3(0, 0, 2));
        add(&box, 1, btVector3(0, 5, 0), btVector3(0, -4, 0), btVector3(1, 0, 0));
        add(&box, 1, btVector3(20, -1, 20), btVector3(0, 0, 0), btVector3(0, 0, 0)); // rests, then sleeps
        if (kinematic) {
            pusher = add(&box, 0, btVector3(0, 0, -8), btVector3(0, 0, 0), btVector3(0, 0, 0));
            pusher->setCollisionFlags(pusher->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            pusher->setActivationState(DISABLE_DEACTIVATION);
        }
    }
    ~Scene() {
        for (auto& b : bodies)
            world->removeRigidBody(b.get());
    }

    btRigidBody* add(btCollisionShape* shape, float mass, const btVector3& at, const btVector3& velocity,
                     const btVector3& spin) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        auto body = std::make_unique<btRigidBody>(info);
        body->setFlags(BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
        body->setDamping(0, 0);
        body->setLinearVelocity(velocity);
        body->setAngularVelocity(spin);
        world->addRigidBody(body.get());
        bodies.push_back(std::move(body));
        return bodies.back().get();
    }

    void step(int i) {
        if (pusher) {
            btTransform pose = pusher->getWorldTransform();
            pose.setOrigin(pose.getOrigin() + btVector3(0, 0, 0.1f));
            pose.setRotation(btQuaternion(btVector3(0, 1, 0), 0.01f * static_cast<float>(i)));
            pusher->setWorldTransform(pose);
        }
        world->stepSimulation(kStep, 0, kStep);
    }
};

bool sameBits(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(float)) == 0;
}

void expectSame(const Scene& trimmed, const Scene& bullet, int step) {
    ASSERT_EQ(trimmed.bodies.size(), bullet.bodies.size());
    for (std::size_t i = 0; i < trimmed.bodies.size(); ++i) {
        const btRigidBody& a = *trimmed.bodies[i];
        const btRigidBody& b = *bullet.bodies[i];
        const btTransform &pa = a.getWorldTransform(), &pb = b.getWorldTransform();
        bool same = sameBits(pa.getOrigin(), pb.getOrigin()) &&
                    sameBits(a.getLinearVelocity(), b.getLinearVelocity()) &&
                    sameBits(a.getAngularVelocity(), b.getAngularVelocity()) &&
                    a.getActivationState() == b.getActivationState();
        for (int r = 0; r < 3; ++r)
            same = same && sameBits(pa.getBasis()[r], pb.getBasis()[r]);
        ASSERT_TRUE(same) << "body " << i << " after step " << step;
    }
}

} // namespace

TEST(SingleStepWorld, StepsTheSameAsBulletsOwnStepSimulationBitForBit) {
    for (bool kinematic : {false, true}) {
        SCOPED_TRACE(kinematic ? "with a kinematic pusher" : "dynamic bodies only");
        Scene trimmed(true, kinematic), bullet(false, kinematic);
        for (int i = 0; i < kSteps; ++i) {
            trimmed.step(i);
            bullet.step(i);
            expectSame(trimmed, bullet, i);
        }
        // The scene did what it was made for: the boxes met, the resting one fell asleep and the
        // pusher was given the velocity of its moves.
        EXPECT_GT(bullet.dispatcher.getNumManifolds(), 0);
        EXPECT_EQ(bullet.bodies[4]->getActivationState(), ISLAND_SLEEPING);
        if (kinematic) EXPECT_NEAR(bullet.pusher->getLinearVelocity().z(), 0.1f / kStep, 1e-3f);
    }
}
