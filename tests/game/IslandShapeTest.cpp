/*
 * Checks an island's height function and the terrain collider built from it. A helper makes
 * islands of fixed size without roughness, so the tests can compare heights with exact numbers.
 * Some tests ask the height function directly, others look at the collider's sample grid or cast
 * rays at it through a Bullet physics backend. Each test creates its own world first, because the
 * island's objects live in it.
 */
#include <gtest/gtest.h>

#include "GameWorld.h"
#include "backends/bullet/BulletPhysics.h"
#include "game/IslandShape.h"
#include "platform/physics.h"

namespace iw {
namespace {

// The unnamed world argument is not read; it makes a caller have a live world before objects are
// created.
IslandShape* island(test::GameWorld&, const Vector3& centre, float craterRadius = 0, float craterDepth = 0) {
    GameObject* go = GameObject::create("Island");
    go->setLayer(LayerMask::nameToLayer("Terrain"));
    go->transform()->setPosition(centre);
    go->setActive(false); // fields first, as content binds them before the island wakes
    auto* shape = go->addComponent<IslandShape>();
    shape->radius = 200;
    shape->peakHeight = 60;
    // With no roughness the centre height is exactly the peak, 60, which the tests rely on.
    shape->roughness = 0;
    shape->seabedDepth = 40;
    shape->craterRadius = craterRadius;
    shape->craterDepth = craterDepth;
    go->setActive(true);
    return shape;
}

TEST(IslandShapeTest, LandRisesFromTheShoreToThePeakAndTheSeaFloorFallsAway) {
    test::GameWorld w;
    IslandShape* shape = island(w, Vec3::zero);
    EXPECT_FLOAT_EQ(shape->heightAt(0, 0), 60);
    EXPECT_GT(shape->heightAt(100, 0), 0);
    EXPECT_LT(shape->heightAt(100, 0), 60);
    // The shore may lie further out than the radius by the fraction shoreVariation, so the sample
    // is taken one unit past the furthest possible shore.
    const float beyondShore = shape->radius * (1 + shape->shoreVariation) + 1;
    EXPECT_LT(shape->heightAt(beyondShore, 0), 0);
    // At the extent the floor has reached its full depth: a seabedDepth of 40 reads as height -40.
    EXPECT_FLOAT_EQ(shape->heightAt(0, shape->extent()), -40);
}

TEST(IslandShapeTest, CraterSinksTheTopBelowItsRim) {
    test::GameWorld w;
    IslandShape* volcano = island(w, Vec3::zero, 40, 30);
    // The crater radius is 40, so x = 40 is on the rim and the origin is at the bottom.
    EXPECT_LT(volcano->heightAt(0, 0), volcano->heightAt(40, 0));
}

TEST(IslandShapeTest, AHugeRadiusGivesTheLargestGridInsteadOfAnOutOfRangeConversion) {
    test::GameWorld w;
    GameObject* go = GameObject::create("Island");
    go->setActive(false);
    auto* shape = go->addComponent<IslandShape>();
    // Converting a float this large to an integer is undefined in C++, so the grid size has to be
    // limited before the conversion.
    shape->radius = 1e30f;
    go->setActive(true);
    ASSERT_NE(shape->terrain(), nullptr);
    EXPECT_EQ(shape->terrain()->width(), 1025) << "the grid's limit, not whatever the conversion gave";
}

TEST(IslandShapeTest, HeightfieldIsCentredOnTheIslandOnItsLayer) {
    test::GameWorld w;
    IslandShape* shape = island(w, Vector3(1000, 0, -500));
    TerrainCollider* terrain = shape->terrain();
    ASSERT_NE(terrain, nullptr);
    // The collider sits on an object of its own, since its position is a corner of the grid and
    // not the island's centre.
    EXPECT_NE(terrain->gameObject(), shape->gameObject());
    EXPECT_EQ(terrain->gameObject()->layer(), LayerMask::nameToLayer("Terrain"));
    ASSERT_EQ(terrain->width() % 2, 1) << "a sample lies on the centre";
    // N samples span N - 1 gaps: 5 samples at spacing 10 cover 40, so half is 20.
    const float half = (terrain->width() - 1) * terrain->spacing() / 2;
    EXPECT_GE(half, shape->extent());
    const Vector3 corner = terrain->transform()->position();
    EXPECT_FLOAT_EQ(corner.x, 1000 - half);
    EXPECT_FLOAT_EQ(corner.z, -500 - half);
    const int mid = terrain->width() / 2;
    // Samples are indexed row by row: with width 5, mid is 2 and the index 2 * 5 + 2 = 12 is the
    // middle of 25.
    EXPECT_FLOAT_EQ(terrain->heights()[static_cast<std::size_t>(mid) * terrain->width() + mid], 60);
}

TEST(IslandShapeTest, RaysFromAboveMeetTheLandAtItsHeight) {
    test::GameWorld w;
    // The backend is installed before the island wakes and builds its collider.
    w.world.setPhysics(makeBulletPhysics());
    const Vector3 centre(1000, 0, -500);
    IslandShape* shape = island(w, centre);
    w.frame();
    const int terrain = LayerMask::getMask({"Terrain"});
    for (const Vector3 offset : {Vector3(0, 0, 0), Vector3(100, 0, -50), Vector3(-160, 0, 0)}) {
        SCOPED_TRACE(offset.x);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(centre + offset + Vector3(0, 500, 0), Vec3::down, hit, 1000, terrain));
        // heightAt takes offsets from the centre, not world positions. The tolerance leaves room
        // for the collider being a grid of samples where the function is continuous.
        EXPECT_NEAR(hit.point.y, shape->heightAt(offset.x, offset.z), 0.5f);
    }
    // The grid may reach somewhat past the extent, so the ray that must miss starts 50 units
    // further out.
    EXPECT_FALSE(Physics::raycast(centre + Vector3(shape->extent() + 50, 500, 0), Vec3::down, 1000, terrain));
}

} // namespace
} // namespace iw
