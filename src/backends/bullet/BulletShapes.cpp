// Bullet shapes for the collider kinds, and the mass properties of compound bodies.
#include "backends/bullet/BulletShapes.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

#include "backends/bullet/BulletConvert.h"
#include "platform/log.h"

namespace iw::detail {

namespace {
constexpr float kMinExtent = 1e-4f;     // no shape is thinner than this
constexpr float kDefaultMargin = 0.04f; // Bullet's own collision margin
constexpr float kMarginShare = 0.25f;   // small boxes get a margin of at most this share of their half size
constexpr float kFourThirdsPi = 4.18879020f;
constexpr float kPi = 3.14159265f;
constexpr float kDefaultInertiaPerMass = 1.0f / 6.0f; // a 1 m cube, for bodies without solid colliders

float maxComponent(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }

std::unique_ptr<btCollisionShape> boxShape(const BoxCollider& box, const Vector3& scale, float& volume) {
    // The absolute value accepts negative sizes, and the lower bound keeps a flat box from having
    // zero thickness and volume.
    Vector3 half = glm::max(glm::abs(box.size() * scale) * 0.5f, Vector3(kMinExtent));
    auto shape = std::make_unique<btBoxShape>(toBt(half));
    // The default margin would swallow a thin box: a half extent of 0.05 gets 0.25 * 0.05 = 0.0125
    // instead of 0.04.
    shape->setMargin(std::min(kDefaultMargin, kMarginShare * std::min(half.x, std::min(half.y, half.z))));
    volume = 8.0f * half.x * half.y * half.z;
    return shape;
}

std::unique_ptr<btCollisionShape> sphereShape(const SphereCollider& sphere, const Vector3& scale,
                                              float& volume) {
    // A sphere cannot be stretched, so the largest axis decides: radius 0.5 under a scale of (1,
    // 3, 2) becomes 1.5.
    float r = std::max(std::abs(sphere.radius()) * maxComponent(scale), kMinExtent);
    volume = kFourThirdsPi * r * r * r;
    return std::make_unique<btSphereShape>(r);
}

std::unique_ptr<btCollisionShape> capsuleShape(const CapsuleCollider& capsule, const Vector3& scale,
                                               float& volume) {
    int axis = std::clamp(capsule.direction(), 0, 2);
    // The two axes other than the capsule's own: for axis 2 the indices wrap round to 0 and 1. The
    // larger scale of the two sets the radius.
    float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    float r = std::max(std::abs(capsule.radius()) * across, kMinExtent);
    // The collider's height includes both caps, while Bullet wants only the part between them:
    // height 2 with radius 0.5 leaves 1. A height below the diameter leaves 0, and the shape
    // becomes a sphere.
    float cylinder = std::max(0.0f, std::abs(capsule.height()) * scale[axis] - 2.0f * r);
    volume = kPi * r * r * cylinder + kFourThirdsPi * r * r * r;
    if (cylinder < kMinExtent) return std::make_unique<btSphereShape>(r);
    switch (axis) {
    case 0:
        return std::make_unique<btCapsuleShapeX>(r, cylinder);
    case 2:
        return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    default:
        return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

// The scaled vertices go into the record, not a local buffer, because the triangle mesh below only
// points at them. The convex hull copies its points.
std::unique_ptr<btCollisionShape> meshShape(ColliderRecord& c, const MeshCollider& mesh, const Vector3& scale,
                                            bool convex, float& volume) {
    const auto& vertices = mesh.vertices();
    const auto& triangles = mesh.triangles();
    if (vertices.empty() || triangles.size() < 3) return nullptr;
    c.meshVertices.clear();
    c.meshVertices.reserve(vertices.size() * 3);
    Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Vector3& v : vertices) {
        Vector3 s = v * scale;
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
        c.meshVertices.insert(c.meshVertices.end(), {s.x, s.y, s.z});
    }
    Vector3 extent = glm::max(hi - lo, Vector3(kMinExtent));
    // The bounding box stands in for the hull's volume when mass is shared out. The minimum extent
    // keeps a flat mesh from weighing nothing.
    volume = extent.x * extent.y * extent.z;
    if (convex) {
        return std::make_unique<btConvexHullShape>(c.meshVertices.data(), static_cast<int>(vertices.size()),
                                                   static_cast<int>(3 * sizeof(btScalar)));
    }
    // An incomplete last triangle is dropped: 8 indices become 6.
    c.meshIndices.assign(triangles.begin(), triangles.end() - static_cast<long>(triangles.size() % 3));
    // Holds pointers into meshIndices and meshVertices, so neither may be resized while the shape
    // is in use.
    c.mesh = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(c.meshIndices.size() / 3), c.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertices.size()), c.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    volume = 0; // static scenery has no mass
    return std::make_unique<btBvhTriangleMeshShape>(c.mesh.get(), true);
}

std::unique_ptr<btCollisionShape> terrainShape(ColliderRecord& c, const TerrainCollider& terrain,
                                               const Vector3& scale) {
    const int w = terrain.width(), d = terrain.depth();
    // The sample count must match exactly, since Bullet reads w * d heights without knowing the
    // buffer's size.
    if (w < 2 || d < 2 || static_cast<int>(terrain.heights().size()) != w * d || terrain.spacing() <= 0) {
        Debug::log("TerrainCollider on " + terrain.name() + ": no valid heightfield");
        return nullptr;
    }
    // Bullet keeps a pointer to the samples, so the record holds its own copy for as long as the
    // shape lives.
    c.heights = terrain.heights();
    auto [lo, hi] = std::minmax_element(c.heights.begin(), c.heights.end());
    float minHeight = *lo, maxHeight = *hi;
    auto shape =
        std::make_unique<btHeightfieldTerrainShape>(w, d, c.heights.data(), minHeight, maxHeight, 1, false);
    // Bullet's grid has a spacing of 1, and local scaling stretches it. With 5 samples, a spacing
    // of 2 and a scale of 1, the width is 8 and the x offset below 4; heights from 0 to 6 give a y
    // offset of 3.
    Vector3 cell(terrain.spacing() * scale.x, scale.y, terrain.spacing() * scale.z);
    shape->setLocalScaling(toBt(cell));
    // Bullet centres a heightfield on its bounds; ours starts at sample (0, 0).
    c.shapeOffset =
        Vector3(cell.x * static_cast<float>(w - 1) * 0.5f, (minHeight + maxHeight) * 0.5f * cell.y,
                cell.z * static_cast<float>(d - 1) * 0.5f);
    return shape;
}
} // namespace

Vector3 colliderCenter(const Collider& c) {
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) return box->center();
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) return sphere->center();
    if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) return capsule->center();
    return Vector3(0);
}

// Any object using the old shape must be out of the world before this call, as rebuildCollider()
// ensures, since the mesh data and then the shape are replaced.
void buildShape(ColliderRecord& c, const Vector3& lossyScale, bool ofRigidbody) {
    const Collider& collider = *c.collider;
    const Vector3 scale = glm::abs(lossyScale);
    // Kept with its signs, because the sync compares it with the transform's lossy scale to notice
    // a change; the shapes use absolute values.
    c.scale = lossyScale;
    c.shapeOffset = Vector3(0);
    c.volume = 0;
    c.mesh.reset();
    std::unique_ptr<btCollisionShape> shape;
    if (auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        shape = boxShape(*box, scale, c.volume);
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        shape = sphereShape(*sphere, scale, c.volume);
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        shape = capsuleShape(*capsule, scale, c.volume);
    } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
        shape = meshShape(c, *mesh, scale, ofRigidbody, c.volume);
    } else if (auto* terrain = dynamic_cast<const TerrainCollider*>(&collider)) {
        if (ofRigidbody)
            Debug::log("TerrainCollider on " + terrain->name() + " is ignored under a rigid body");
        else
            shape = terrainShape(c, *terrain, scale);
    }
    // This pointer leads queries, contacts and the layer filter from a shape back to its collider.
    if (shape) shape->setUserPointer(&c);
    c.shape = std::move(shape);
}

// A first pass finds the centre of mass, a second sums the inertia about it. Volumes 1 and 3 at x
// = 0 and x = 4 put the centre at x = 3, and a mass of 8 is split into 2 and 6.
MassProperties massProperties(const std::vector<ColliderRecord*>& solids, float mass,
                              const Vector3* fixedCenter) {
    MassProperties out;
    float total = 0;
    Vector3 weighted(0);
    for (const ColliderRecord* c : solids) {
        total += c->volume;
        weighted += c->offsetPosition * c->volume;
    }
    out.centerOfMass = fixedCenter ? *fixedCenter : (total > 0 ? weighted / total : Vector3(0));
    // Nothing to share the mass by, and dividing by the total would fail. A mass of 6 gets an
    // inertia of 1 about each axis.
    if (total <= 0) {
        out.inertia = Vector3(mass * kDefaultInertiaPerMass);
        return out;
    }
    // Each child's inertia turned into the body's axes, moved to the centre of mass (parallel axes).
    glm::mat3 sum(0.0f);
    for (const ColliderRecord* c : solids) {
        if (c->volume <= 0) continue;
        float m = mass * c->volume / total;
        btVector3 local;
        c->shape->calculateLocalInertia(m, local);
        glm::mat3 r = glm::mat3_cast(c->offsetRotation);
        glm::mat3 diag(0.0f);
        diag[0][0] = local.x();
        diag[1][1] = local.y();
        diag[2][2] = local.z();
        Vector3 d = c->offsetPosition - out.centerOfMass;
        // The offset d adds inertia only about axes across it: m = 3 and d = (2, 0, 0) add 0, 12
        // and 12 to the diagonal.
        sum +=
            r * diag * glm::transpose(r) + m * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
    }
    // Bullet takes a zero inertia as infinite, which would stop the body turning about that axis.
    const float floor = mass * 1e-7f;
    // Only the diagonal is kept, in the axes of the body's object; the products of inertia are
    // dropped.
    out.inertia = Vector3(std::max(sum[0][0], floor), std::max(sum[1][1], floor), std::max(sum[2][2], floor));
    return out;
}

} // namespace iw::detail
