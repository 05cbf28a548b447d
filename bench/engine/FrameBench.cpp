// The cost of the frame loop: a frame of 10 000 enabled components against a plain loop of
// virtual calls over the same objects (the ratio is the figure), and 10 000 timed calls.
#include <benchmark/benchmark.h>

#include "engine/World.h"

namespace {

class Spinner : public iw::Component {
public:
    float angle = 0;
    int ticks = 0;
    void update() override { angle += 0.5f; }
    void tick() { ++ticks; }
};

constexpr int kCount = 10000;

struct Scene {
    iw::World world;
    std::vector<Spinner*> spinners;
    Scene() {
        iw::ComponentRegistry::add<Spinner>("Spinner").method("tick", &Spinner::tick);
        world.makeCurrent();
        world.clock().fixedDeltaTime = 1000; // no physics steps: frame hooks only
        for (int i = 0; i < kCount; ++i) spinners.push_back(iw::GameObject::create("s")->addComponent<Spinner>());
        world.step(0.025);
    }
};

void BM_FrameOf10000Components(benchmark::State& state) {
    Scene s;
    for (auto _ : state) s.world.step(0.025);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FrameOf10000Components);

void BM_PlainVirtualLoopOver10000(benchmark::State& state) {
    Scene s;
    std::vector<iw::Component*> all(s.spinners.begin(), s.spinners.end());
    for (auto _ : state) {
        for (iw::Component* c : all) c->update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainVirtualLoopOver10000);

void BM_ScheduleAndFire10000TimedCalls(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        for (Spinner* sp : s.spinners) sp->invoke("tick", 0.0f);
        s.world.step(0.025);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ScheduleAndFire10000TimedCalls);

} // namespace

// main() comes from PrefsBench.cpp (one BENCHMARK_MAIN per program).
