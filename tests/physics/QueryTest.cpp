// Ray and sphere queries: nearest and all hits, layer masks and the trigger switch.
#include "physics/PhysicsTest.h"

using namespace iw;
using iw::test::PhysicsTest;

namespace {
constexpr int kNearLayer = 1, kGateLayer = 2, kHullLayer = 3, kEmptyLayer = 4;
constexpr int bit(int layer) { return 1 << layer; }

std::vector<std::string> names(const std::vector<Ref<Collider>>& colliders) {
    std::vector<std::string> out;
    for (const Ref<Collider>& c : colliders)
        out.push_back(c ? c->gameObject()->name() : "(gone)");
    return out;
}
std::vector<std::string> names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const RaycastHit& h : hits)
        out.push_back(h.collider->gameObject()->name());
    return out;
}
} // namespace

/// Along +x: a solid box at 5, a trigger at 10, and at 15 the hull of a ship (a child collider of
/// its rigid body); each 1 m wide, each on its own layer.
class QueryTest : public PhysicsTest {
protected:
    QueryTest() {
        box("Near", Vector3(5, 0, 0), Vector3(1), kNearLayer);
        box("Gate", Vector3(10, 0, 0), Vector3(1), kGateLayer)->setIsTrigger(true);
        GameObject* ship = object("Ship", Vector3(15, 0, 0));
        shipBody = ship->addComponent<Rigidbody>();
        shipBody->setUseGravity(false);
        GameObject* hull = object("Hull", Vector3(15, 0, 0), kHullLayer);
        hull->transform()->setParent(ship->transform());
        hull->addComponent<BoxCollider>();
    }
    Rigidbody* shipBody = nullptr;
};

TEST_F(QueryTest, RaycastFindsTheNearestColliderOnTheMaskedLayers) {
    using Q = QueryTriggerInteraction;
    struct Case {
        int mask;
        Q triggers;
        float maxDistance;
        const char* expected; // "" for no hit
        float distance;
    };
    const Case cases[] = {
        {LayerMask::everything, Q::Collide, Physics::infinity, "Near", 4.5f},
        {~bit(kNearLayer), Q::Collide, Physics::infinity, "Gate", 9.5f},
        {~bit(kNearLayer), Q::Ignore, Physics::infinity, "Hull", 14.5f},
        {bit(kHullLayer), Q::UseGlobal, Physics::infinity, "Hull", 14.5f},
        {bit(kNearLayer), Q::Collide, 4.0f, "", 0},
        {bit(kEmptyLayer), Q::Collide, Physics::infinity, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("expecting ") + (*c.expected ? c.expected : "nothing"));
        RaycastHit hit;
        const bool found =
            Physics::raycast(Vector3(0), Vector3(2, 0, 0), hit, c.maxDistance, c.mask, c.triggers);
        ASSERT_EQ(found, *c.expected != '\0');
        if (!found) continue;
        EXPECT_EQ(hit.collider->gameObject()->name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.x, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    }
    // A hit on a child collider names that collider, its transform and the body it moves with.
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vector3(0), Vector3(1, 0, 0), hit, Physics::infinity, bit(kHullLayer)));
    EXPECT_EQ(hit.transform->gameObject()->name(), "Hull");
    EXPECT_EQ(hit.rigidbody.get(), shipBody);
    ASSERT_TRUE(Physics::raycast(Vector3(0), Vector3(1, 0, 0), hit));
    EXPECT_EQ(hit.rigidbody.get(), nullptr);
}

TEST_F(QueryTest, RaycastAllListsEveryColliderNearestFirst) {
    using Q = QueryTriggerInteraction;
    EXPECT_EQ(names(Physics::raycastAll(Vector3(0), Vector3(1, 0, 0), Physics::infinity,
                                        LayerMask::everything, Q::Collide)),
              (std::vector<std::string>{"Near", "Gate", "Hull"}));
    EXPECT_EQ(names(Physics::raycastAll(Vector3(0), Vector3(1, 0, 0), Physics::infinity,
                                        LayerMask::everything, Q::Ignore)),
              (std::vector<std::string>{"Near", "Hull"}));
    Physics::setQueriesHitTriggers(false);
    EXPECT_EQ(names(Physics::raycastAll(Vector3(0), Vector3(1, 0, 0))),
              (std::vector<std::string>{"Near", "Hull"}));
    Physics::setQueriesHitTriggers(true);
    EXPECT_EQ(names(Physics::raycastAll(Vector3(0), Vector3(1, 0, 0), 12.0f)),
              (std::vector<std::string>{"Near", "Gate"}));
}

TEST_F(QueryTest, OverlapSphereFindsEveryColliderItTouches) {
    using Q = QueryTriggerInteraction;
    struct Case {
        Vector3 center;
        float radius;
        int mask;
        Q triggers;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{10, 0, 0}, 6.0f, LayerMask::everything, Q::Collide, {"Near", "Gate", "Hull"}},
        {{10, 0, 0}, 6.0f, LayerMask::everything, Q::Ignore, {"Near", "Hull"}},
        {{10, 0, 0}, 6.0f, bit(kGateLayer), Q::Collide, {"Gate"}},
        {{10, 0, 0}, 6.0f, ~bit(kHullLayer), Q::Collide, {"Near", "Gate"}},
        {{10, 0, 0}, 4.0f, LayerMask::everything, Q::Collide, {"Gate"}},
        {{10, 0, 0}, 0.2f, LayerMask::everything, Q::Ignore, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("radius " + std::to_string(c.radius) + " mask " + std::to_string(c.mask));
        EXPECT_EQ(names(Physics::overlapSphere(c.center, c.radius, c.mask, c.triggers)), c.expected);
    }
}

TEST_F(QueryTest, ResultsKeptPastADestroyReadAsNull) {
    std::vector<Ref<Collider>> found = Physics::overlapSphere(Vector3(10, 0, 0), 6.0f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vector3(0), Vector3(1, 0, 0), hit, Physics::infinity, bit(kHullLayer)));
    std::vector<RaycastHit> all = Physics::raycastAll(Vector3(0), Vector3(1, 0, 0));
    ASSERT_EQ(names(found), (std::vector<std::string>{"Near", "Gate", "Hull"}));

    // The ship goes with its hull; the gate loses only its collider.
    Object::destroy(shipBody->gameObject());
    Object::destroy(found[1].get());
    steps(1);

    EXPECT_EQ(names(found), (std::vector<std::string>{"Near", "(gone)", "(gone)"}));
    EXPECT_FALSE(hit.collider);
    EXPECT_FALSE(hit.transform);
    EXPECT_FALSE(hit.rigidbody);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[0].collider && all[0].transform);
    EXPECT_FALSE(all[1].collider);
    EXPECT_TRUE(all[1].transform); // the gate's object is still there
    EXPECT_FALSE(all[2].collider || all[2].transform || all[2].rigidbody);
    // And the world no longer finds them.
    EXPECT_EQ(names(Physics::overlapSphere(Vector3(10, 0, 0), 6.0f)), (std::vector<std::string>{"Near"}));
}

TEST_F(QueryTest, WhatGameCodeMovesBetweenStepsIsWhereTheNextStepFindsIt) {
    // Each move is seen by the world only through the step's sync; most steps nothing moved, and a
    // move of any kind must not be taken for that.
    Transform* ship = shipBody->transform();
    Transform* hull = ship->getChild(0);
    struct Case {
        const char* what;
        void (*move)(Rigidbody& body, Transform& hull);
        Vector3 rayFrom; // a ray along +x from here hits the hull only after the move
        float distance;
    };
    const Case cases[] = {
        {"the hull against its body", [](Rigidbody&, Transform& h) { h.setLocalPosition(Vector3(0, 5, 0)); },
         Vector3(0, 5, 0), 14.5f},
        {"the body's transform",
         [](Rigidbody& b, Transform&) { b.transform()->setPosition(Vector3(15, 0, 8)); }, Vector3(0, 5, 8),
         14.5f},
        {"movePosition", [](Rigidbody& b, Transform&) { b.movePosition(Vector3(15, 0, -8)); },
         Vector3(0, 5, -8), 14.5f},
        {"moveRotation", [](Rigidbody& b, Transform&) { b.moveRotation(Rotations::euler(0, 0, 90)); },
         Vector3(0, 0, -8), 9.5f}, // the hull turned from above the body to its -x side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        steps(3); // settled: nothing moved since the last write-back
        RaycastHit hit;
        ASSERT_FALSE(Physics::raycast(c.rayFrom, Vector3(1, 0, 0), hit, Physics::infinity, bit(kHullLayer)));
        c.move(*shipBody, *hull);
        steps(1);
        ASSERT_TRUE(Physics::raycast(c.rayFrom, Vector3(1, 0, 0), hit, Physics::infinity, bit(kHullLayer)));
        EXPECT_EQ(hit.collider->gameObject()->name(), "Hull");
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    }
}
