// The cost of our physics interface against the same work on Bullet directly: 200 dynamic bodies
// falling into a pile on a floor, and 2 000 downward rays after every step, for 500 steps.
// The figure is the counter "ours/raw" (its median over the repetitions).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "backends/bullet/BulletPhysics.h"
#include "backends/bullet/BulletReferenceScene.h"
#include "engine/World.h"
#include "platform/physics.h"

using namespace iw;

namespace {
constexpr int kBodies = 200;
constexpr int kRays = 2000;
constexpr int kSteps = 500;
constexpr float kStep = 0.02f;
constexpr float kRayLength = 50.0f;
constexpr float kRayHeight = 30.0f;
constexpr float kAngularDrag = 0.05f;
constexpr float kSleepThreshold = 0.1f; // the backend's, so that both sides settle alike
const Vector3 kBoxSize(1.0f, 0.5f, 2.0f);
const Vector3 kFloorSize(40.0f, 1.0f, 40.0f);

/// Start positions and ray origins, the same for both sides.
struct Scene {
    std::vector<Vector3> bodies;
    std::vector<Vector3> rays;
};

float unit(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

const Scene& scene() {
    static const Scene s = [] {
        Scene out;
        std::uint32_t rng = 12345;
        for (int i = 0; i < kBodies; ++i) {
            const float x = static_cast<float>(i % 10) * 2.0f - 9.0f + unit(rng) * 0.3f;
            const float z = static_cast<float>((i / 10) % 10) * 2.0f - 9.0f + unit(rng) * 0.3f;
            const float y = 1.0f + static_cast<float>(i / 100) * 3.0f + unit(rng) * 2.0f;
            out.bodies.emplace_back(x, y, z);
        }
        for (int i = 0; i < kRays; ++i)
            out.rays.emplace_back(unit(rng) * 24.0f - 12.0f, kRayHeight, unit(rng) * 24.0f - 12.0f);
        return out;
    }();
    return s;
}

bool isBox(int i) { return i % 2 == 0; }

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Seconds of the 500 steps and their rays on Bullet alone, set up as the backend sets it up.
double rawEpisode(long& hits) {
    BulletReferenceScene::Setup setup;
    setup.floorSize = kFloorSize;
    setup.boxSize = kBoxSize;
    setup.angularDamping = kAngularDrag;
    setup.sleepThreshold = kSleepThreshold;
    for (int i = 0; i < kBodies; ++i)
        setup.bodies.push_back({scene().bodies[i], isBox(i)});
    BulletReferenceScene reference(setup);
    const Clock::time_point start = Clock::now();
    for (int s = 0; s < kSteps; ++s) {
        reference.step(kStep);
        for (const Vector3& origin : scene().rays)
            if (reference.raycast(origin, origin - Vector3(0, kRayLength, 0))) ++hits;
    }
    return secondsSince(start);
}

/// Seconds of the same work through the game's interface: scene objects, components, the frame
/// loop and Physics::raycast.
double ourEpisode(long& hits) {
    World world;
    world.makeCurrent();
    world.setPhysics(makeBulletPhysics());
    GameObject* floor = GameObject::create("Floor");
    floor->transform()->setPosition(Vector3(0, -kFloorSize.y * 0.5f, 0));
    floor->addComponent<BoxCollider>()->setSize(kFloorSize);
    for (int i = 0; i < kBodies; ++i) {
        GameObject* go = GameObject::create("Body");
        go->transform()->setPosition(scene().bodies[i]);
        if (isBox(i))
            go->addComponent<BoxCollider>()->setSize(kBoxSize);
        else
            go->addComponent<SphereCollider>();
        go->addComponent<Rigidbody>()->setAngularDrag(kAngularDrag);
    }
    Physics::raycast(Vector3(0, kRayHeight, 0), Vector3(0, -1, 0), kRayLength); // builds the bodies
    const Clock::time_point start = Clock::now();
    RaycastHit hit;
    for (int s = 0; s < kSteps; ++s) {
        world.step(kStep);
        for (const Vector3& origin : scene().rays)
            if (Physics::raycast(origin, Vector3(0, -1, 0), hit, kRayLength)) ++hits;
    }
    const double seconds = secondsSince(start);
    world.clear();
    return seconds;
}

/// One raw and one of our episodes back to back per iteration (so that a busy machine slows both
/// alike); the time reported is ours, the counter "ours/raw" the figure.
void BM_OursVersusRaw(benchmark::State& state) {
    long rawHits = 0, ourHits = 0;
    double raw = 0, ours = 0;
    for (auto _ : state) {
        raw += rawEpisode(rawHits);
        const double seconds = ourEpisode(ourHits);
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["raw_ms"] = raw / runs * 1000.0;
    state.counters["ours_ms"] = ours / runs * 1000.0;
    state.counters["ours/raw"] = raw > 0 ? ours / raw : 0.0;
    // Both sides must have done the same work.
    state.counters["hits_raw"] = static_cast<double>(rawHits) / runs;
    state.counters["hits_ours"] = static_cast<double>(ourHits) / runs;
}

BENCHMARK(BM_OursVersusRaw)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
} // namespace

BENCHMARK_MAIN();
