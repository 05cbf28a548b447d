// Motion of rigid bodies: gravity, drag, forces in every mode, explosions, forces at a point, the
// paused clock, bodies too fast for a step and repeatability.
#include <cmath>

#include "physics/PhysicsTest.h"
#include "platform/random.h"

using namespace iw;
using iw::test::PhysicsTest;

namespace {
constexpr float kTolerance = 1e-4f;

void expectNear(const Vector3& actual, const Vector3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST_F(PhysicsTest, FreeFallFollowsTheStepFormulaAndGravityCanBeSwitchedOff) {
    Rigidbody* falling = ball("Falling", Vector3(0, 100, 0));
    Rigidbody* floating = ball("Floating", Vector3(10, 100, 0));
    floating->setUseGravity(false);
    const int n = 50;
    steps(n);
    // Each step adds g·dt to the velocity, then moves by the new velocity: y = y0 − g·dt²·n(n+1)/2.
    const float g = 9.81f;
    EXPECT_NEAR(falling->velocity().y, -g * kStep * n, 1e-3f);
    EXPECT_NEAR(falling->position().y, 100.0f - g * kStep * kStep * n * (n + 1) / 2.0f, 1e-3f);
    // Within the step's own error of the closed form y0 − g·t²/2.
    const float t = kStep * n;
    EXPECT_NEAR(falling->position().y, 100.0f - g * t * t / 2.0f, g * kStep * t / 2.0f + 1e-3f);
    EXPECT_NEAR(falling->position().x, 0.0f, kTolerance);
    expectNear(floating->position(), Vector3(10, 100, 0));
    expectNear(floating->velocity(), Vector3(0));
}

TEST_F(PhysicsTest, SwitchingGravityOnMakesABodyAsleepInTheAirFall) {
    Rigidbody* rb = ball("Hanging", Vector3(0, 10, 0));
    rb->setUseGravity(false);
    steps(150); // at rest long enough to fall asleep
    ASSERT_TRUE(rb->isSleeping());
    rb->setUseGravity(true);
    steps(1);
    EXPECT_NEAR(rb->velocity().y, -9.81f * kStep, kTolerance);
    EXPECT_LT(rb->position().y, 10.0f);
}

TEST_F(PhysicsTest, AForceOrTorqueWakesASleepingBodyAtOnce) {
    // Asleep by resting long enough, or sent to sleep by game code after a step found it awake.
    struct Case {
        const char* what;
        bool rests;
        bool torque;
    };
    const Case cases[] = {
        {"rested, pushed", true, false},
        {"rested, turned", true, true},
        {"put to sleep, pushed", false, false},
        {"put to sleep, turned", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.clear();
        Rigidbody* rb = ball("Hanging", Vector3(0, 10, 0));
        rb->setUseGravity(false);
        steps(c.rests ? 150 : 1);
        if (!c.rests) {
            ASSERT_FALSE(rb->isSleeping());
            rb->addForce(Vector3(1, 0, 0)); // awake: nothing to wake
            rb->sleep();
        }
        ASSERT_TRUE(rb->isSleeping());
        if (c.torque)
            rb->addTorque(Vector3(0, 1, 0));
        else
            rb->addForce(Vector3(1, 0, 0));
        EXPECT_FALSE(rb->isSleeping());
    }
}

TEST_F(PhysicsTest, VelocitiesReadBetweenStepsAreTheLatestSet) {
    // Each change of a body's velocities outside the step is seen by the next read, before any step.
    Rigidbody* rb = ball("Ball", Vector3(0, 10, 0));
    rb->setUseGravity(false);
    steps(1);
    rb->setVelocity(Vector3(1, 2, 3));
    EXPECT_EQ(rb->velocity(), Vector3(1, 2, 3));
    rb->setAngularVelocity(Vector3(0, 1, 0));
    EXPECT_EQ(rb->angularVelocity(), Vector3(0, 1, 0));
    steps(1); // no drag: the step keeps them
    EXPECT_EQ(rb->velocity(), Vector3(1, 2, 3));
    EXPECT_EQ(rb->angularVelocity(), Vector3(0, 1, 0));
    rb->sleep();
    EXPECT_EQ(rb->velocity(), Vector3(0));
    EXPECT_EQ(rb->angularVelocity(), Vector3(0));
    rb->setVelocity(Vector3(4, 0, 0));
    rb->setEnabled(false); // out of the world: the velocity it left with
    EXPECT_EQ(rb->velocity(), Vector3(4, 0, 0));
    rb->setVelocity(Vector3(5, 0, 0));
    EXPECT_EQ(rb->velocity(), Vector3(5, 0, 0));
    rb->setEnabled(true);
    EXPECT_EQ(rb->velocity(), Vector3(5, 0, 0));
    rb->setIsKinematic(true);
    RaycastHit hit;
    Physics::raycast(Vector3(0), Vector3(1, 0, 0), hit); // a query builds the body again, kinematic
    EXPECT_EQ(rb->velocity(), Vector3(0));
}

TEST_F(PhysicsTest, DragScalesVelocitiesEveryStep) {
    struct Case {
        float drag;
        float factor; // max(0, 1 − drag·dt)
    };
    const Case cases[] = {{0.0f, 1.0f}, {1.0f, 0.98f}, {10.0f, 0.8f}, {60.0f, 0.0f}};
    std::vector<Rigidbody*> bodies;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Rigidbody* rb = ball("Ball" + std::to_string(i), Vector3(10.0f * i, 0, 0));
        rb->setUseGravity(false);
        rb->setDrag(cases[i].drag);
        rb->setAngularDrag(cases[i].drag);
        rb->setVelocity(Vector3(0, 0, 5));
        rb->setAngularVelocity(Vector3(0, 2, 0));
        bodies.push_back(rb);
    }
    Rigidbody* fresh = object("Fresh", Vector3(-20, 0, 0))->addComponent<Rigidbody>();
    fresh->setUseGravity(false);
    fresh->setAngularVelocity(Vector3(0, 2, 0));
    EXPECT_FLOAT_EQ(fresh->angularDrag(), 0.05f);
    const int n = 5;
    steps(n);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("drag " + std::to_string(cases[i].drag));
        const float expected = std::pow(cases[i].factor, static_cast<float>(n));
        EXPECT_NEAR(bodies[i]->velocity().z, 5.0f * expected, kTolerance);
        EXPECT_NEAR(bodies[i]->angularVelocity().y, 2.0f * expected, kTolerance);
    }
    EXPECT_NEAR(fresh->angularVelocity().y, 2.0f * std::pow(1.0f - 0.05f * kStep, static_cast<float>(n)),
                kTolerance);
}

TEST_F(PhysicsTest, EachForceModeChangesVelocityByItsRule) {
    struct Case {
        ForceMode mode;
        float change; // of a 2 kg body pushed with 4 along x for one step of 0.02 s
    };
    const Case cases[] = {{ForceMode::Force, 4.0f / 2.0f * kStep},
                          {ForceMode::Impulse, 4.0f / 2.0f},
                          {ForceMode::VelocityChange, 4.0f},
                          {ForceMode::Acceleration, 4.0f * kStep}};
    std::vector<Rigidbody*> bodies;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Rigidbody* rb = ball("Ball" + std::to_string(i), Vector3(0, 0, 10.0f * i));
        rb->setUseGravity(false);
        rb->setMass(2);
        rb->addForce(Vector3(4, 0, 0), cases[i].mode);
        bodies.push_back(rb);
    }
    // A relative force is given in the body's axes: +90° about y turns its forward into world right.
    Rigidbody* turned = ball("Turned", Vector3(0, 10, 0));
    turned->setUseGravity(false);
    turned->transform()->setRotation(Rotations::euler(0, 90, 0));
    turned->addRelativeForce(Vector3(0, 0, 3), ForceMode::VelocityChange);
    steps(1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(cases[i].mode)));
        expectNear(bodies[i]->velocity(), Vector3(cases[i].change, 0, 0));
    }
    expectNear(turned->velocity(), Vector3(3, 0, 0));
    // The forces were used up by the step.
    steps(1);
    expectNear(bodies[2]->velocity(), Vector3(4, 0, 0));
}

TEST_F(PhysicsTest, WhatWasAddedInOneStepIsUsedUpWhateverItsModes) {
    // A 2 kg body: an impulse and a force together, then a force alone the next step.
    Rigidbody* rb = ball("Ball", Vector3(0));
    rb->setUseGravity(false);
    rb->setMass(2);
    rb->setAngularDrag(0);
    rb->addForce(Vector3(4, 0, 0), ForceMode::Impulse);
    rb->addForce(Vector3(4, 0, 0), ForceMode::Force);
    rb->addTorque(Vector3(0, 1, 0), ForceMode::VelocityChange);
    steps(1);
    expectNear(rb->velocity(), Vector3(2 + 2 * kStep, 0, 0));
    expectNear(rb->angularVelocity(), Vector3(0, 1, 0));
    rb->addForce(Vector3(4, 0, 0), ForceMode::Force);
    steps(1);
    expectNear(rb->velocity(), Vector3(2 + 4 * kStep, 0, 0));
    expectNear(rb->angularVelocity(), Vector3(0, 1, 0));
}

TEST_F(PhysicsTest, ExplosionFallsOffLinearlyToZeroAtTheRadius) {
    struct Case {
        float gap; // from the explosion to the ball's surface
        float radius;
        float upwards;
        Vector3 change; // of a 1 kg ball, force 10 as an impulse
    };
    const float diagonal = 10.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {0.0f, 10.0f, 0.0f, {10, 0, 0}},             // at the surface: full force
        {5.0f, 10.0f, 0.0f, {5, 0, 0}},              // half way: half
        {10.0f, 10.0f, 0.0f, {0, 0, 0}},             // at the radius: nothing
        {12.0f, 10.0f, 0.0f, {0, 0, 0}},             // beyond: nothing
        {50.0f, 0.0f, 0.0f, {10, 0, 0}},             // radius 0: full at any distance
        {5.0f, 0.0f, 5.0f, {diagonal, diagonal, 0}}, // the centre lowered by 5 tilts the push up 45°
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const Vector3 centre(0, 0, 20.0f * i);
        Rigidbody* rb = ball("Ball" + std::to_string(i), centre);
        rb->setUseGravity(false);
        rb->addExplosionForce(10, centre - Vector3(0.5f + cases[i].gap, 0, 0), cases[i].radius,
                              cases[i].upwards, ForceMode::Impulse);
        steps(1);
        expectNear(rb->velocity(), cases[i].change);
        expectNear(rb->angularVelocity(), Vector3(0)); // pushed through its centre of mass
    }
}

TEST_F(PhysicsTest, ForceAtAPointAlsoTurnsTheBody) {
    // A 2 × 1 × 4 box of 3 kg: inertia about y is m/12 · (2² + 4²) = 5.
    struct Case {
        ForceMode mode;
        float seconds; // how long the force acts
    };
    const Case cases[] = {{ForceMode::Force, kStep}, {ForceMode::Impulse, 1.0f}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(cases[i].mode)));
        GameObject* go = object("Box" + std::to_string(i), Vector3(20.0f * i, 0, 0));
        go->addComponent<BoxCollider>()->setSize(Vector3(2, 1, 4));
        auto* rb = go->addComponent<Rigidbody>();
        rb->setMass(3);
        rb->setUseGravity(false);
        rb->setAngularDrag(0);
        // Pushed ahead at its starboard side: the bow swings to port (negative turn about up).
        rb->addForceAtPosition(Vector3(0, 0, 6), go->transform()->position() + Vector3(1, 0, 0),
                               cases[i].mode);
        steps(1);
        const float s = cases[i].seconds;
        expectNear(rb->velocity(), Vector3(0, 0, 6.0f / 3.0f * s));
        expectNear(rb->angularVelocity(), Vector3(0, -6.0f / 5.0f * s, 0));
    }
}

TEST_F(PhysicsTest, TimeScaleZeroRunsNoStep) {
    struct Counter : Component {
        int fixed = 0;
        void fixedUpdate() override { ++fixed; }
    };
    Rigidbody* rb = ball("Ball", Vector3(0, 10, 0));
    auto* counter = rb->gameObject()->addComponent<Counter>();
    steps(1);
    const Vector3 before = rb->position();
    const int fixedBefore = counter->fixed;
    Time::setTimeScale(0);
    steps(10);
    EXPECT_EQ(rb->position(), before);
    EXPECT_EQ(counter->fixed, fixedBefore);
    Time::setTimeScale(1);
    steps(1);
    EXPECT_LT(rb->position().y, before.y);
}

TEST_F(PhysicsTest, ABodyTurnedByGameCodeKeepsEachNewRotationThroughTheSteps) {
    // Not turning by itself, the body's pose in Bullet keeps its bits from step to step: a rotation
    // set in between must still come back from the step, also one it had before.
    Rigidbody* rb = ball("Ball", Vector3(0, 0, 0));
    rb->setUseGravity(false);
    const Quaternion turns[] = {Rotations::euler(0, 90, 0), Rotations::euler(30, 0, 0),
                                Rotations::euler(0, 90, 0), Rotations::identity()};
    for (const Quaternion& turn : turns) {
        rb->transform()->setRotation(turn);
        for (int i = 0; i < 3; ++i) {
            steps(1);
            EXPECT_GT(std::abs(glm::dot(rb->rotation(), turn)), 1.0f - 1e-6f);
        }
    }
}

TEST_F(PhysicsTest, ABodyFasterThanItsSizeStopsAtWhatItWouldPassThroughInOneStep) {
    // A ball crossing ten times its size in a step, among other bodies: it stops at a thin wall,
    // at a body resting in its way, and flies past what lies beside
    // its path.
    struct Case {
        const char* what;
        bool dynamic;
        float obstacleZ;
        bool stops;
    };
    const Case cases[] = {
        {"a static wall", false, 0, true},
        {"a resting body", true, 0, true},
        {"a wall beside the path", false, 3, false},
        {"a body beside the path", true, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.clear();
        for (int i = 0; i < 6; ++i) // bystanders, so that the broadphase holds a tree of bodies
            ball("Bystander" + std::to_string(i), Vector3(-20.0f + 3.0f * i, 0, 10))->setUseGravity(false);
        BoxCollider* obstacle = box("Obstacle", Vector3(5, 0, c.obstacleZ), Vector3(0.2f, 2, 2));
        if (c.dynamic) obstacle->gameObject()->addComponent<Rigidbody>()->setUseGravity(false);
        Rigidbody* shot = ball("Shot", Vector3(0, 0, 0));
        shot->setUseGravity(false);
        steps(3); // the broadphase keeps what has not moved for a while (the wall) apart
        shot->setVelocity(Vector3(500, 0, 0)); // 10 m a step
        steps(1);
        if (c.stops)
            EXPECT_LT(shot->position().x, 5.0f);
        else
            EXPECT_NEAR(shot->position().x, 10.0f, 1e-3f);
    }
}

namespace {
/// Balls and boxes tumbling onto a floor and into each other, pushed at random every step.
std::vector<Vector3> tumble(std::uint32_t seed) {
    World world;
    world.makeCurrent();
    world.setPhysics(makeBulletPhysics());
    Random::initState(seed);
    GameObject::create("Floor")->addComponent<BoxCollider>()->setSize(Vector3(30, 1, 30));
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 40; ++i) {
        GameObject* go = GameObject::create("Body" + std::to_string(i));
        go->transform()->setPosition(
            Vector3(Random::range(-5.0f, 5.0f), 2.0f + i * 0.6f, Random::range(-5.0f, 5.0f)));
        go->transform()->setRotation(Random::rotation());
        if (i % 2)
            go->addComponent<SphereCollider>();
        else
            go->addComponent<BoxCollider>()->setSize(Vector3(1, 0.5f, 2));
        bodies.push_back(go->addComponent<Rigidbody>());
    }
    for (int step = 0; step < 1000; ++step) {
        Rigidbody* pushed = bodies[static_cast<std::size_t>(Random::range(0, 40))];
        pushed->addForceAtPosition(Random::insideUnitSphere() * 50.0f,
                                   pushed->position() + Random::onUnitSphere());
        world.step(0.02);
    }
    std::vector<Vector3> out;
    for (Rigidbody* rb : bodies)
        out.push_back(rb->position());
    world.clear();
    return out;
}
} // namespace

TEST(PhysicsRepeatability, SameSeedAndInputGiveTheSamePositionsAfterAThousandSteps) {
    const std::vector<Vector3> first = tumble(7);
    const std::vector<Vector3> second = tumble(7);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]) << "body " << i;
    // The run is not trivially still: the bodies moved.
    EXPECT_NE(first, tumble(8));
}
