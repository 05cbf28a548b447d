// The world pose and the pose version of transforms: marking a moved subtree stops at nodes already
// marked, and must still never hide a move from a reader of a child's version or world pose.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/engine.h"
#include "support/TestWorld.h"

namespace iw {
namespace {

class TransformPoseTest : public ::testing::Test {
protected:
    test::TestWorld world;
    GameObject* root = GameObject::create("Root");
    GameObject* mid = GameObject::create("Mid");
    GameObject* leaf = GameObject::create("Leaf");
    void SetUp() override {
        mid->transform()->setParent(root->transform());
        leaf->transform()->setParent(mid->transform());
        mid->transform()->setLocalPosition(Vector3(0, 0, 1));
        leaf->transform()->setLocalPosition(Vector3(0, 0, 1));
    }
};

TEST_F(TransformPoseTest, EveryMoveOfAParentReachesAChildsVersionAndPose) {
    Transform* r = root->transform();
    Transform* l = leaf->transform();
    // Moves with reads of the leaf's version only, of its pose only, and of neither in between.
    for (int step = 0; step < 6; ++step) {
        const unsigned long before = l->poseVersion();
        r->setPosition(Vector3(float(step), 0, 0));
        r->setPositionAndRotation(Vector3(float(step), 1, 0), Rotations::euler(Vector3(0, 90.0f * step, 0)));
        EXPECT_NE(l->poseVersion(), before) << "step " << step;
        if (step % 2 == 0) {
            const Vector3 expected = Vector3(float(step), 1, 0) + Rotations::euler(Vector3(0, 90.0f * step, 0)) * Vector3(0, 0, 2);
            EXPECT_NEAR(glm::length(l->position() - expected), 0.0f, 1e-4f) << "step " << step;
        }
    }
}

TEST_F(TransformPoseTest, AVersionReadBelowAnUnreadParentStillSeesTheNextMove) {
    Transform* r = root->transform();
    Transform* m = mid->transform();
    Transform* l = leaf->transform();
    r->setPosition(Vector3(1, 0, 0)); // root, mid and leaf are dirty, nobody has read a version
    const unsigned long leafSeen = l->poseVersion(); // read the leaf only
    m->setLocalPosition(Vector3(0, 0, 3)); // mid was dirty and unread by itself, but the leaf was read
    EXPECT_NE(l->poseVersion(), leafSeen);
    EXPECT_NEAR(l->position().z, 4.0f, 1e-5f);
    EXPECT_NEAR(l->position().x, 1.0f, 1e-5f);
}

TEST_F(TransformPoseTest, ANewChildOfAMarkedParentFollowsItsMoves) {
    Transform* r = root->transform();
    r->setPosition(Vector3(5, 0, 0));
    GameObject* late = GameObject::create("Late");
    late->transform()->setParent(r, false);
    const unsigned long seen = late->transform()->poseVersion();
    r->setPosition(Vector3(7, 0, 0));
    EXPECT_NE(late->transform()->poseVersion(), seen);
    EXPECT_NEAR(late->transform()->position().x, 7.0f, 1e-5f);
}

// Physics writes each hull back with setPositionAndRotation; a root takes a rotation of unit length
// as it is: every pose it ends with, and its version, are what setPosition then setRotation give.
TEST_F(TransformPoseTest, ARootsPoseWrittenInOneCallIsBitwiseTheTwoSetters) {
    GameObject* single = GameObject::create("Single");
    GameObject* pair = GameObject::create("Pair");
    Transform* s = single->transform();
    Transform* p = pair->transform();
    const Quaternion unit = Rotations::euler(Vector3(3, 250, -7));
    ASSERT_EQ(glm::dot(unit, unit), 1.0f);
    const std::vector<Quaternion> rotations = {Quaternion(1, 0, 0, 0),
                                               unit,
                                               Quaternion(0.5f, 0.5f, 0.5f, 0.5f),
                                               Quaternion(2, 0, 0, 0),
                                               Quaternion(0.9f, 0.1f, 0.2f, 0.3f),
                                               Quaternion(1e-3f, 0, 1e-3f, 0)};
    for (std::size_t i = 0; i < rotations.size(); ++i) {
        const Vector3 position(float(i), -2.5f * float(i), 1e6f);
        const std::uint64_t seen = s->poseVersion();
        s->setPositionAndRotation(position, rotations[i]);
        p->setPosition(position);
        p->setRotation(rotations[i]);
        EXPECT_NE(s->poseVersion(), seen) << i;
        const Quaternion a = s->localRotation(), b = p->localRotation();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
        const Vector3 pa = s->localPosition(), pb = p->localPosition();
        EXPECT_EQ(std::memcmp(&pa, &pb, sizeof pa), 0) << i;
        EXPECT_EQ(s->localToWorldMatrix(), p->localToWorldMatrix()) << i;
    }
}

// A gun asks every frame whether its muzzle moved against its hull, through a kept path: whatever
// is moved, reparented or destroyed between the questions, the answer is the walked one.
TEST_F(TransformPoseTest, AKeptPathAnswersAsTheWalkThroughMovesReparentingAndDestruction) {
    GameObject* other = GameObject::create("Other");
    GameObject* spare = GameObject::create("Spare");
    spare->transform()->setParent(other->transform());
    TransformPath path;
    Transform* l = leaf->transform();
    const std::vector<std::function<void()>> changes = {
        [] {},
        [&] { root->transform()->setPosition(Vector3(3, 0, 0)); },
        [&] { mid->transform()->setLocalPosition(Vector3(0, 1, 0)); },
        [&] { l->setLocalRotation(Rotations::euler(0, 30, 0)); },
        [&] { mid->transform()->setParent(spare->transform()); },
        [&] { other->transform()->setPosition(Vector3(0, 0, 9)); },
        [&] { spare->transform()->setLocalPosition(Vector3(1, 1, 1)); },
        [&] { mid->transform()->setParent(root->transform()); },
        [&] { Object::destroyImmediate(spare); },
        [&] { l->setParent(nullptr); },
        [&] { l->setParent(root->transform()); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        for (int ask = 0; ask < 2; ++ask) {
            const Transform* keptRoot = nullptr;
            const Transform* walkedRoot = nullptr;
            const std::uint64_t kept = path.versionBelowRoot(*l, &keptRoot);
            EXPECT_EQ(kept, l->poseVersionBelowRoot(&walkedRoot)) << "change " << i;
            EXPECT_EQ(keptRoot, walkedRoot) << "change " << i;
        }
    }
}

} // namespace
} // namespace iw
