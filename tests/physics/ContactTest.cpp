// Contacts: the layer matrix and its run-time switch, and the enter hooks of solid contacts and
// trigger overlaps.
#include "physics/PhysicsTest.h"

using namespace iw;
using iw::test::ContactRecorder;
using iw::test::PhysicsTest;

namespace {
constexpr int kBallLayer = 8, kFloorLayer = 9;
constexpr int kSecond = 50; // steps

// A ball resting on the floor has its centre at 0.5; 0.45 to 0.55 counts. The height alone is
// looked at, so callers step long enough for the fall to be over.
bool resting(const Rigidbody* rb) { return std::abs(rb->position().y - 0.5f) < 0.05f; }
} // namespace

TEST_F(PhysicsTest, LayerMatrixDecidesWhetherABallLandsOnTheFloor) {
    for (bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "ignored" : "colliding");
        // The matrix outlives a round, so the second one must not start from the first one's
        // setting.
        Physics::resetLayerCollisionMatrix();
        if (ignored) Physics::ignoreLayerCollision(kBallLayer, kFloorLayer);
        // Asked with the layers the other way round: a pair has no order.
        EXPECT_EQ(Physics::getIgnoreLayerCollision(kFloorLayer, kBallLayer), ignored);
        BoxCollider* ground = floor(kFloorLayer);
        Rigidbody* rb = ball("Ball", Vector3(0, 2, 0), kBallLayer);
        auto* recorder = rb->gameObject()->addComponent<ContactRecorder>();
        steps(kSecond * 3 / 2);
        EXPECT_EQ(resting(rb), !ignored);
        // Not resting is not enough, as the ball could still be in the air; below -1 it has passed
        // the floor.
        EXPECT_EQ(rb->position().y < -1.0f, ignored);
        EXPECT_EQ(recorder->collisions.size(), ignored ? 0u : 1u);
        // Removed at once, so that the next round's ball does not land on this round's floor.
        Object::destroyImmediate(rb->gameObject());
        Object::destroyImmediate(ground->gameObject());
    }
}

TEST_F(PhysicsTest, SwitchingALayerPairAtRunTimeTakesEffectAtTheNextStep) {
    floor(kFloorLayer);
    Rigidbody* first = ball("First", Vector3(0, 2, 0), kBallLayer);
    steps(kSecond);
    ASSERT_TRUE(resting(first));
    // The ball already rests here, so the switch has to release a contact that exists and not just
    // prevent a new one.
    Physics::ignoreLayerCollision(kBallLayer, kFloorLayer);
    steps(kSecond);
    EXPECT_LT(first->position().y, -1.0f); // dropped through the floor
    Physics::ignoreLayerCollision(kBallLayer, kFloorLayer, false);
    // Placed 5 to the side, where the first ball cannot disturb it.
    Rigidbody* second = ball("Second", Vector3(5, 2, 0), kBallLayer);
    steps(kSecond);
    EXPECT_TRUE(resting(second));
}

TEST_F(PhysicsTest, ASolidContactCallsEnterOnceOnBothObjects) {
    auto* floorRecorder = floor()->gameObject()->addComponent<ContactRecorder>();
    Rigidbody* rb = ball("Ball", Vector3(0, 2, 0));
    auto* ballRecorder = rb->gameObject()->addComponent<ContactRecorder>();
    steps(2 * kSecond); // lands and keeps resting
    ASSERT_EQ(ballRecorder->collisions.size(), 1u);
    ASSERT_EQ(floorRecorder->collisions.size(), 1u);

    // The Collision describes the other party: the ball hears of the floor, which has no
    // rigidbody, hence the null.
    const Collision& onBall = ballRecorder->collisions[0];
    EXPECT_EQ(onBall.gameObject->name(), "Floor");
    EXPECT_EQ(onBall.rigidbody.get(), nullptr);
    ASSERT_FALSE(onBall.contacts.empty());
    EXPECT_NEAR(onBall.contacts[0].normal.y, 1.0f, 1e-3f); // the ball is pushed up
    EXPECT_EQ(onBall.contacts[0].otherCollider.get(), onBall.collider.get());
    EXPECT_LT(onBall.relativeVelocity.y, -1.0f); // it was falling onto the floor

    // The same contact from the floor's side, so the normal and the relative velocity change sign.
    const Collision& onFloor = floorRecorder->collisions[0];
    EXPECT_EQ(onFloor.gameObject->name(), "Ball");
    EXPECT_EQ(onFloor.rigidbody.get(), rb);
    ASSERT_FALSE(onFloor.contacts.empty());
    EXPECT_NEAR(onFloor.contacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_GT(onFloor.relativeVelocity.y, 1.0f);
    EXPECT_TRUE(ballRecorder->triggers.empty());
}

TEST_F(PhysicsTest, AChildColliderOfACompoundBodyReportsToItselfAndToTheBody) {
    auto* floorRecorder = floor()->gameObject()->addComponent<ContactRecorder>();
    GameObject* ship = object("Ship", Vector3(0, 2, 0));
    // The mast comes first so that the hull is not the compound's first child.
    GameObject* mast = object("Mast", Vector3(0, 4, 0));
    mast->transform()->setParent(ship->transform());
    // The mast's lower end is at 4 - 1.5 = 2.5, level with the hull's top at 2 + 0.5, so it does
    // not reach the floor.
    mast->addComponent<BoxCollider>()->setSize(Vector3(0.2f, 3, 0.2f));
    GameObject* hull = object("Hull", Vector3(0, 2, 0));
    hull->transform()->setParent(ship->transform());
    hull->addComponent<BoxCollider>()->setSize(Vector3(2, 1, 6));
    auto* shipRecorder = ship->addComponent<ContactRecorder>();
    auto* hullRecorder = hull->addComponent<ContactRecorder>();
    auto* mastRecorder = mast->addComponent<ContactRecorder>();
    // Added once both child colliders are in place, so it takes them as one compound.
    auto* body = ship->addComponent<Rigidbody>();
    steps(2 * kSecond);

    EXPECT_NEAR(hull->transform()->position().y, 0.5f, 0.05f); // the compound rests on its hull
    // One collision, not one per recorder on the ship: it names the child object that touched and
    // the body that child belongs to.
    ASSERT_EQ(floorRecorder->collisions.size(), 1u);
    EXPECT_EQ(floorRecorder->collisions[0].gameObject->name(), "Hull");
    EXPECT_EQ(floorRecorder->collisions[0].rigidbody.get(), body);
    ASSERT_EQ(hullRecorder->collisions.size(), 1u);
    ASSERT_EQ(shipRecorder->collisions.size(), 1u);
    EXPECT_EQ(shipRecorder->collisions[0].gameObject->name(), "Floor");
    EXPECT_TRUE(mastRecorder->collisions.empty());
}

TEST_F(PhysicsTest, EnteringATriggerCallsEnterOnceOnBothObjectsAndStopsNothing) {
    BoxCollider* zone = box("Zone", Vector3(0, 0, 0), Vector3(4, 2, 4));
    // The zone reaches from -1 to 1 in height and the ball starts at 3, so it crosses the whole
    // zone and is below it when checked.
    zone->setIsTrigger(true);
    auto* zoneRecorder = zone->gameObject()->addComponent<ContactRecorder>();
    Rigidbody* rb = ball("Ball", Vector3(0, 3, 0));
    auto* ballRecorder = rb->gameObject()->addComponent<ContactRecorder>();
    steps(kSecond);
    EXPECT_LT(rb->position().y, -2.0f); // fell through
    ASSERT_EQ(ballRecorder->triggers.size(), 1u);
    EXPECT_EQ(ballRecorder->triggers[0].get(), zone);
    ASSERT_EQ(zoneRecorder->triggers.size(), 1u);
    EXPECT_EQ(zoneRecorder->triggers[0]->gameObject()->name(), "Ball");
    EXPECT_TRUE(ballRecorder->collisions.empty());
    EXPECT_TRUE(zoneRecorder->collisions.empty());
}

TEST_F(PhysicsTest, ContactsBegunInOneStepAreHeardPairByPairInTheOrderOfTheColliders) {
    auto* floorRecorder = floor()->gameObject()->addComponent<ContactRecorder>();
    // Two bodies of two boxes each, the boxes made by turns: Bullet meets the pairs body by body,
    // the hooks hear them in the order of the colliders.
    GameObject* hulls[] = {object("Left", Vector3(-5, 1, 0)), object("Right", Vector3(5, 1, 0))};
    std::vector<int> ids;
    // z is the outer loop, so the boxes are made as Left0, Right1, Left2, Right3. Going body by
    // body would give Left0, Left2, Right1, Right3, which the test can tell apart.
    for (float z : {-2.0f, 2.0f})
        for (GameObject* hull : hulls) {
            GameObject* part = object(hull->name() + std::to_string(ids.size()),
                                      hull->transform()->position() + Vector3(0, 0, z));
            part->transform()->setParent(hull->transform());
            ids.push_back(part->addComponent<BoxCollider>()->getInstanceID());
        }
    for (GameObject* hull : hulls)
        hull->addComponent<Rigidbody>();
    steps(kSecond); // all four land flat in the same step
    const std::vector<Collision>& heard = floorRecorder->collisions;
    // Stops here on a wrong count, since ids is indexed by the same i below.
    ASSERT_EQ(heard.size(), ids.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].collider->getInstanceID(), ids[i]);
        // Every point of a pair comes with its one collision: a box landing flat touches at its corners.
        EXPECT_EQ(heard[i].contacts.size(), 4u);
    }
}
