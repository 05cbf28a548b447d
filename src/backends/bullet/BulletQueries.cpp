// Ray and sphere queries of the current world, filtered per collider by layer mask and trigger switch.
#include <algorithm>
#include <cmath>

#include "backends/bullet/BulletConvert.h"
#include "backends/bullet/BulletWorld.h"

namespace iw {

using detail::ColliderRecord;
using detail::ObjectTag;

namespace {
// "Infinitely" long rays stop here: far beyond any scene, short enough for float precision.
constexpr float kLongestRay = 100000.0f;

// UseGlobal is resolved here, before the query runs, so the filter carries a plain yes or no.
bool wantsTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers());
}

// Keeping the low five bits holds the shift within 0 to 31: layer 33 gives bit 1, and layer -1
// gives bit 31.
std::uint32_t layerBit(int layer) { return 1u << static_cast<unsigned>(layer & 31); }

/// Which objects and which of their colliders a query looks at.
struct QueryFilter {
    std::uint32_t mask;
    bool triggers;

    // Coarse test before any shape is looked at. A body's tag joins the layers of several
    // colliders, so passing means only that one of them may match; accepts() settles it per
    // collider. Objects without a tag are skipped.
    bool objectMayMatch(const btBroadphaseProxy* proxy) const {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* tag = static_cast<const ObjectTag*>(object->getUserPointer());
        return tag && (triggers || !tag->trigger) && (tag->layers & mask) != 0;
    }
    // Null arrives when colliderOf() cannot tell which child of a compound was hit; such a hit is
    // dropped.
    bool accepts(const ColliderRecord* c) const {
        return c && (triggers || !c->trigger) && (layerBit(c->layer) & mask) != 0;
    }
};

struct Hit {
    // Share of the way from the ray's start (0) to its end (1), not a distance.
    float fraction;
    btVector3 normal;
    const ColliderRecord* collider;
};

/// Collects the nearest hit, or every hit (nearest per collider), of one ray.
struct RayCollector final : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    bool all;
    std::vector<Hit> hits;

    RayCollector(QueryFilter f, bool everyHit) : filter(f), all(everyHit) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.objectMayMatch(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound, Bullet passes the child's index in m_triangleIndex. With -1,
        // colliderOf() can still name the collider if the shape is no compound or has a single
        // child.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderRecord* c = BulletWorld::colliderOf(r.m_collisionObject, child);
        // Returning the old fraction leaves the ray at its length, so a filtered collider does not
        // hide one behind it.
        if (!filter.accepts(c)) return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace
                               ? r.m_hitNormalLocal
                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The closest fraction stays as it was, so Bullet goes on reporting hits farther along the
        // ray.
        if (all) {
            hits.push_back({r.m_hitFraction, normal, c});
            return m_closestHitFraction;
        }
        // Shortening the ray makes Bullet pass over anything farther away; a later hit is
        // therefore nearer and replaces the single stored entry.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hits.assign(1, Hit{r.m_hitFraction, normal, c});
        return r.m_hitFraction;
    }
};

/// Collects every collider touching the query sphere.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* query;
    std::vector<const ColliderRecord*> found;

    OverlapCollector(QueryFilter f, const btCollisionObject* q) : filter(f), query(q) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.objectMayMatch(proxy); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports pairs that are close but still apart, with a positive distance; a
        // distance of exactly 0 counts as touching.
        if (cp.getDistance() > 0) return 0;
        // The query sphere may be on either side of the pair, and the child index must be taken
        // from the same side as the other object.
        const bool firstIsQuery = w0->getCollisionObject() == query;
        const btCollisionObjectWrapper* other = firstIsQuery ? w1 : w0;
        // The wrapper may hold the child shape itself, whose user pointer is its collider record.
        // The compounds built for bodies carry no user pointer, so the child index decides then.
        auto* c = static_cast<const ColliderRecord*>(other->getCollisionShape()->getUserPointer());
        if (!c) c = BulletWorld::colliderOf(other->getCollisionObject(), firstIsQuery ? index1 : index0);
        if (filter.accepts(c)) found.push_back(c);
        return 0;
    }
};

// With a ray from z = 0 to z = 10 and a fraction of 0.25, the point lies at z = 2.5 and the
// distance is 2.5.
RaycastHit toHit(const Hit& h, const btVector3& from, const btVector3& to) {
    RaycastHit hit;
    hit.point = toGlm(from.lerp(to, h.fraction));
    // A normal of nearly zero length cannot be normalised without dividing by almost nothing, so
    // zero is returned for it.
    hit.normal = h.normal.fuzzyZero() ? Vector3(0) : toGlm(h.normal.normalized());
    hit.distance = (to - from).length() * h.fraction;
    Collider* c = h.collider->collider;
    hit.collider = Ref<Collider>(c);
    hit.transform = Ref<Transform>(c->transform());
    hit.rigidbody = Ref<Rigidbody>(h.collider->body ? h.collider->body->rigidbody : nullptr);
    return hit;
}

/// Casts one ray; false when there is no world, no direction or no length.
bool castRay(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
             QueryTriggerInteraction triggers, RayCollector& collector, btVector3& from, btVector3& to) {
    BulletWorld* world = BulletWorld::current();
    const float length = glm::length(direction);
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (!world || !(length > 0) || !(maxDistance > 0)) return false;
    const float reach = std::min(maxDistance, kLongestRay);
    from = toBt(origin);
    // The direction need not have unit length: (0, 0, 2) with a reach of 10 is scaled by 10 / 2 =
    // 5 and ends 10 units away.
    to = toBt(origin + direction * (reach / length));
    world->dynamics().rayTest(from, to, collector);
    return !collector.hits.empty();
}
} // namespace

bool Physics::raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    RayCollector collector(QueryFilter{static_cast<std::uint32_t>(layerMask), wantsTriggers(triggers)},
                           false);
    btVector3 from, to;
    // On a miss the caller's `hit` is left untouched.
    if (!castRay(origin, direction, maxDistance, layerMask, triggers, collector, from, to)) return false;
    hit = toHit(collector.hits.front(), from, to);
    return true;
}

bool Physics::raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit ignored;
    return raycast(origin, direction, ignored, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    RayCollector collector(QueryFilter{static_cast<std::uint32_t>(layerMask), wantsTriggers(triggers)}, true);
    btVector3 from, to;
    std::vector<RaycastHit> out;
    if (!castRay(origin, direction, maxDistance, layerMask, triggers, collector, from, to)) return out;
    // Nearest hit per collider, nearest first (ties in creation order).
    auto& hits = collector.hits;
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        // The id settles equal fractions, so the order does not depend on how Bullet walked its
        // tree.
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider->id < b.collider->id;
    });
    std::vector<const ColliderRecord*> seen;
    for (const Hit& h : hits) {
        // The hits are sorted, so a collider's first entry is its nearest: A at 0.2, A at 0.3 and
        // B at 0.5 give A at 0.2, then B.
        if (std::find(seen.begin(), seen.end(), h.collider) != seen.end()) continue;
        seen.push_back(h.collider);
        out.push_back(toHit(h, from, to));
    }
    return out;
}

bool Physics::linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction triggers) {
    // Equal end points give a zero length, which castRay() answers with false; a segment longer
    // than kLongestRay is cut off there.
    return raycast(start, end - start, hit, glm::length(end - start), layerMask, triggers);
}

std::vector<Ref<Collider>> Physics::overlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    std::vector<Ref<Collider>> out;
    BulletWorld* world = BulletWorld::current();
    // Refuses negative and NaN radii. Zero is let through, and querySphere() raises it to a tiny
    // positive radius.
    if (!world || !(radius >= 0)) return out;
    // This object belongs to the world and is reused: the next call moves and resizes it, so the
    // test must finish before then.
    btCollisionObject& sphere = world->querySphere(center, radius);
    OverlapCollector collector(QueryFilter{static_cast<std::uint32_t>(layerMask), wantsTriggers(triggers)},
                               &sphere);
    world->dynamics().contactTest(&sphere, collector);
    auto& found = collector.found;
    // A collider is found once per contact point. Sorting by id puts its repeats side by side, as
    // std::unique needs, and gives the result a stable order.
    std::sort(found.begin(), found.end(),
              [](const ColliderRecord* a, const ColliderRecord* b) { return a->id < b->id; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    out.reserve(found.size());
    for (const ColliderRecord* c : found)
        out.emplace_back(c->collider);
    return out;
}

} // namespace iw
