// Meshes from recipes: the eight vehicles are real ship shapes along +z on the waterline, and
// bad recipes fall back without a crash.
#include <gtest/gtest.h>

#include "engine/render/MeshLibrary.h"
#include "support/TestWorld.h"

namespace iw {
namespace {

struct VehicleShape {
    const char* name;
    bool submarine;
};
// The names are appended to "vehicles/" and must match the recipe names exactly, spaces and case
// included.
constexpr VehicleShape kVehicles[] = {
    {"Cruiser", false},     {"Destroyer", false},   {"Helicopter Carrier", false}, {"Metal Shark", false},
    {"USS Freedom", false}, {"Phoebe 2020", false}, {"Poseidon S1", true},         {"Corvette", false}};

class MeshLibraryTest : public ::testing::Test {
protected:
    // The library is shared by the whole process and remembers failed lookups, so without clearing
    // it a test could miss a message that was logged during an earlier one.
    void SetUp() override { MeshLibrary::clear(); }
    test::TestWorld w;
};

TEST_F(MeshLibraryTest, EveryVehicleIsAHullAlongZOnTheWaterline) {
    // Capturing starts before the first lookup, so that anything logged while a mesh is built is
    // seen by the check at the end.
    test::LogCapture log;
    for (const VehicleShape& v : kVehicles) {
        const MeshData* mesh = MeshLibrary::get(std::string("vehicles/") + v.name);
        ASSERT_NE(mesh, nullptr) << v.name;
        Vector3 size = mesh->boundsMax - mesh->boundsMin;
        EXPECT_GT(size.z, 2.5f * size.x) << v.name << ": the hull's length runs along z";
        EXPECT_NEAR(mesh->center().x, 0, 0.05f * size.x) << v.name << ": symmetric about the centre line";
        EXPECT_LT(mesh->boundsMin.y, -0.5f) << v.name << ": a hull reaches below the waterline";
        EXPECT_GT(mesh->boundsMax.y, 1.0f) << v.name << ": something stands above it";
        EXPECT_GT(mesh->triangleCount(), 150) << v.name << ": hull, superstructure and fittings";
        EXPECT_LT(mesh->triangleCount(), 3000) << v.name << ": low-poly";
        // Share of the hull volume (by vertex heights) under water: a submarine lies low.
        int below = 0;
        // Each comparison adds 0 or 1. With 60 of 100 vertices below zero the share is 0.6, which
        // passes for a submarine only; exactly one half fails both ways.
        for (const auto& vertex : mesh->vertices)
            below += vertex.position.y < 0;
        float share = static_cast<float>(below) / static_cast<float>(mesh->vertices.size());
        if (v.submarine)
            EXPECT_GT(share, 0.5f) << v.name;
        else
            EXPECT_LT(share, 0.5f) << v.name;
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(MeshLibraryTest, NormalsFaceOutOfConvexShapes) {
    for (const char* name : {"cube", "sphere", "cylinder"}) {
        const MeshData* mesh = MeshLibrary::get(name);
        ASSERT_NE(mesh, nullptr) << name;
        // This works because the shapes are convex and surround the origin: an outward normal then
        // points the same way as the position.
        for (const auto& v : mesh->vertices)
            EXPECT_GT(glm::dot(v.normal, v.position), 0.0f) << name;
    }
}

TEST_F(MeshLibraryTest, MissingOrBrokenRecipesAreNullAndLoggedOnce) {
    test::LogCapture log;
    EXPECT_EQ(MeshLibrary::get("vehicles/No Such Ship"), nullptr);
    EXPECT_TRUE(log.contains("No Such Ship"));
    log.clear();
    // The second lookup must remember the failure: still null, but with no new message.
    EXPECT_EQ(MeshLibrary::get("vehicles/No Such Ship"), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(MeshLibraryTest, TerrainKeepsItsBudgetAndDropsWhatLiesUnderTheSea) {
    // 65 samples a side make 64 cells. The heights are stored row by row, with a 25 by 25 plateau
    // at 15 and the rest at -20.
    constexpr int kSide = 65;
    std::vector<float> heights(kSide * kSide, -20.0f);
    for (int r = 20; r < 45; ++r)
        for (int c = 20; c < 45; ++c)
            heights[r * kSide + c] = 15.0f;
    // The cut at -1000 lies below all heights, so nothing is dropped and each cell gives two
    // triangles.
    MeshData full = MeshLibrary::terrain(kSide, kSide, 2, heights, 64, -1000);
    EXPECT_EQ(full.triangleCount(), 64 * 64 * 2);
    MeshData coarse = MeshLibrary::terrain(kSide, kSide, 2, heights, 16, -1000);
    EXPECT_EQ(coarse.triangleCount(), 16 * 16 * 2);
    EXPECT_NEAR(coarse.boundsMax.x, 128, 1e-3f); // the far edge stays where it was
    // With the sea floor cut away, at most the 26 by 26 cells touching the plateau are left: 1352
    // triangles, under a quarter of 8192.
    MeshData above = MeshLibrary::terrain(kSide, kSide, 2, heights, 64, -3);
    EXPECT_LT(above.triangleCount(), full.triangleCount() / 4);
    EXPECT_GT(above.triangleCount(), 0);
    for (const auto& v : above.vertices)
        EXPECT_GT(v.normal.y, 0.0f);
    // A single row or column of samples encloses no cell, so the mesh is empty.
    EXPECT_EQ(MeshLibrary::terrain(1, kSide, 2, heights, 64, -3).triangleCount(), 0);
}

} // namespace
} // namespace iw
