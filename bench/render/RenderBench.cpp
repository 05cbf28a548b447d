// Whole frames of the windowed renderer at 1280 × 720: the open sea with an island, the same with
// 16 labelled vehicles in view, and a salvo in flight between two lines of 16 vehicles (the salvo
// scene of the weapons test: 100 shells with tracers, 20 torpedoes with wakes, 4 rockets with
// trails, and the explosions of what hits). Run under a display (xvfb-run). Extra argument:
// --screenshot DIR writes one frame of each scene as a PNG there first; --gallery DIR one picture
// of each vehicle.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <string>

#include "backends/gl/GlRenderer.h"
#include "backends/sdl/SdlPlatform.h"
#include "engine/Content.h"
#include "engine/World.h"
#include "engine/render/MeshLibrary.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "support/SalvoScene.h"

namespace iw {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kFrame = 1.0 / 40.0;
constexpr int kVehicleCount = 16;
const auto& kVehicles = test::SalvoScene::kVehicleNames;
// The salvo: simulated long enough for the rockets' blasts and the torpedoes' runs to reach their
// steady numbers, then drawn long enough for the wakes and trails to fill.
constexpr int kSalvoSimulatedFrames = 180, kSalvoDrawnFrames = 120;

SdlPlatform* g_platform = nullptr;
GlRenderer* g_renderer = nullptr;

GameObject* object(const std::string& name, const Vector3& position, int layer = 0) {
    GameObject* go = GameObject::create(name);
    go->transform()->setPosition(position);
    go->setLayer(layer);
    return go;
}

void addIsland(const Vector3& position, float height, unsigned seed) {
    constexpr int kSide = 97;
    constexpr float kSpacing = 5;
    std::vector<float> heights(kSide * kSide);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            float dx = (c - kSide / 2.0f) / (kSide / 2.0f), dz = (r - kSide / 2.0f) / (kSide / 2.0f);
            float d = std::sqrt(dx * dx + dz * dz);
            float bumps = std::sin(c * 0.31f + seed) * std::cos(r * 0.27f + seed * 2.0f) * 0.12f;
            heights[r * kSide + c] = height * (std::max(0.0f, 1.0f - d * 1.25f) + bumps) - 6.0f;
        }
    GameObject* island = object("Island", position - Vector3(kSide * kSpacing / 2, 0, kSide * kSpacing / 2));
    island->addComponent<TerrainCollider>()->setHeights(kSide, kSide, kSpacing, heights);
}

void addLabel(GameObject* vehicle, float height, bool friendly, float health) {
    GameObject* label = object("Label", Vector3(0), 0);
    label->transform()->setParent(vehicle->transform(), false);
    label->transform()->setLocalPosition(Vector3(0, height, 0));
    Text* text = label->addComponent<Text>();
    text->text = friendly ? "<Color=Green>TEAM</Color>" : "<Color=Red>ENEMY</Color>";
    text->fontSize = 2.5f;
    text->billboard = true;
    GameObject* bar = object("Bar", Vector3(0), 0);
    bar->transform()->setParent(label->transform(), false);
    bar->transform()->setLocalPosition(Vector3(0, -2.2f, 0));
    Image* back = bar->addComponent<Image>();
    back->size = Vector2(8, 0.8f);
    back->color = Color(0, 0, 0, 0.6f);
    back->billboard = true;
    GameObject* fillObject = object("Fill", Vector3(0), 0);
    fillObject->transform()->setParent(bar->transform(), false);
    Image* fill = fillObject->addComponent<Image>();
    fill->size = Vector2(7.8f, 0.6f);
    fill->color = friendly ? Color(0.2f, 0.9f, 0.25f, 1) : Color(0.9f, 0.2f, 0.15f, 1);
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->fillAmount = health;
    fill->billboard = true;
    fill->sortingOrder = 1;
}

void addControl(const std::string& name, const Vector3& position, const Vector2& size, const Color& color,
                int ui) {
    GameObject* go = object(name, position, ui);
    Image* image = go->addComponent<Image>();
    image->size = size;
    image->color = color;
    BoxCollider* box = go->addComponent<BoxCollider>();
    box->setSize(Vector3(size, 0.01f));
}

void buildScene(int vehicles) {
    const int ui = LayerMask::nameToLayer("UI");
    const float aspect = static_cast<float>(kWidth) / kHeight;
    GameObject* look = object("Look", Vector3(0));
    look->addComponent<SceneRenderSettings>()->awake();
    GameObject* sun = object("Sun", Vector3(0));
    sun->transform()->setRotation(Rotations::euler(40, -30, 0));
    sun->addComponent<Light>();

    GameObject* mainCamera = object("MainCamera", Vector3(0, 24, -45));
    mainCamera->setTag("MainCamera");
    mainCamera->transform()->setRotation(Rotations::euler(9, 0, 0));
    Camera* cam = mainCamera->addComponent<Camera>();
    cam->farClipPlane = 950;
    cam->cullingMask = LayerMask::everything & ~(1 << ui);

    GameObject* uiCamera = object("UICamera", Vector3(0, 0, -10), ui);
    Camera* uiCam = uiCamera->addComponent<Camera>();
    uiCam->orthographic = true;
    uiCam->orthographicSize = 0.5f;
    uiCam->clearDepthOnly = true;
    uiCam->depth = 1;
    uiCam->cullingMask = 1 << ui;
    addControl("YokeJoystick", Vector3(-aspect / 2 + 0.2f, -0.3f, 0), Vector2(0.24f, 0.24f),
               Color(1, 1, 1, 0.35f), ui);
    addControl("ThrottleBack", Vector3(aspect / 2 - 0.1f, -0.25f, 0), Vector2(0.07f, 0.3f),
               Color(1, 1, 1, 0.35f), ui);
    addControl("Lookpad", Vector3(0.25f, -0.2f, 0), Vector2(0.5f, 0.4f), Color(1, 1, 1, 0.08f), ui);
    GameObject* speed = object("Speed", Vector3(0, 0.45f, 0), ui);
    Text* speedText = speed->addComponent<Text>();
    speedText->text = "Speed <Color=Green>24.0</Color> kn";

    addIsland(Vector3(-260, 0, 620), 70, 1);
    addIsland(Vector3(380, 0, 820), 45, 2);

    // The vehicles: in rows ahead of the camera, every one in view.
    for (int i = 0; i < vehicles; ++i) {
        int row = i / 4, column = i % 4;
        Vector3 at(-105.0f + column * 70 + row * 10, 0, 140.0f + row * 140);
        GameObject* v = object(kVehicles[i % 8], at);
        v->transform()->setRotation(Rotations::euler(0, 30.0f + i * 37.0f, 0));
        GameObject* model = object("Model", Vector3(0));
        model->transform()->setParent(v->transform(), false);
        model->addComponent<MeshRenderer>()->mesh = std::string("vehicles/") + kVehicles[i % 8];
        addLabel(v, 14, i % 3 == 0, 0.3f + 0.05f * i);
        GameObject* wake = object("Wake", Vector3(0));
        wake->transform()->setParent(v->transform(), false);
        wake->transform()->setLocalPosition(Vector3(0, 0.5f, -8));
        ParticleSystem* bubbles = wake->addComponent<ParticleSystem>();
        bubbles->startColor = Color(1, 1, 1, 0.5f);
        bubbles->startSize = 1.5f;
        bubbles->emissionRate = 12;
        bubbles->startSpeed = 1;
    }
}

/// One world with a scene, drawn by the shared renderer.
struct Frame {
    explicit Frame(int vehicles) {
        world.makeCurrent();
        buildScene(vehicles);
        world.setRenderPass([this] { g_renderer->render(world); });
    }
    ~Frame() { world.clear(); }
    void step() {
        g_platform->pollEvents();
        world.step(kFrame);
        g_renderer->drawGui();
        g_renderer->finish();
        g_platform->swap();
    }
    World world;
};

/// The renderer's settings of one quality mode by its render scale in percent: 100 is HIGH (sun
/// glints, the fine sea grid), 75 NORMAL and 50 LOW.
void setQuality(int scalePercent) {
    QualitySettings& q = QualitySettings::current();
    q.renderScale = static_cast<float>(scalePercent) / 100.0f;
    q.anisotropicFiltering = scalePercent >= 100 ? QualitySettings::AnisotropicFiltering::Enable
                                                 : QualitySettings::AnisotropicFiltering::Disable;
}

/// Arguments: vehicles in view, and the quality mode by its render scale (the share of the screen's
/// pixels per side the world is drawn at, in percent: 100 at HIGH, 75 at NORMAL, 50 at LOW). "CPU" is
/// the time of every thread of the process, the driver's own raster threads included: the work a
/// frame takes, which the machine's load changes less than the wall-clock time.
void BM_RenderOcean(benchmark::State& state) {
    setQuality(static_cast<int>(state.range(1)));
    Frame frame(static_cast<int>(state.range(0)));
    for (int i = 0; i < 10; ++i)
        frame.step(); // warm up: meshes and particles
    for (auto _ : state)
        frame.step();
    state.counters["drawCalls"] = static_cast<double>(RenderStats::lastFrame().drawCalls);
    state.counters["triangles"] = static_cast<double>(RenderStats::lastFrame().triangles);
    setQuality(100);
}
BENCHMARK(BM_RenderOcean)
    ->ArgsProduct({{0, kVehicleCount}, {100, 75, 50}})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

void salvoFrame(test::SalvoScene& salvo) {
    g_platform->pollEvents();
    salvo.step();
    g_renderer->drawGui();
    g_renderer->finish();
    g_platform->swap();
}

/// Argument: the share of the screen's pixels per side the world is drawn at, as above.
void BM_RenderSalvo(benchmark::State& state) {
    QualitySettings::current().renderScale = static_cast<float>(state.range(0)) / 100.0f;
    test::SalvoScene salvo(kVehicleCount, true);
    for (int i = 0; i < kSalvoSimulatedFrames; ++i)
        salvo.step();
    salvo.world.setRenderPass([&] { g_renderer->render(salvo.world); });
    for (int i = 0; i < kSalvoDrawnFrames; ++i)
        salvoFrame(salvo);
    for (auto _ : state)
        salvoFrame(salvo);
    state.counters["drawCalls"] = static_cast<double>(RenderStats::lastFrame().drawCalls);
    state.counters["triangles"] = static_cast<double>(RenderStats::lastFrame().triangles);
    QualitySettings::current().renderScale = 1.0f;
}
BENCHMARK(BM_RenderSalvo)->Arg(100)->Arg(75)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void screenshots(const std::string& dir) {
    // At HIGH: the empty sea, 16 vehicles, and the empty sea looking down towards the sun (its
    // glints on the waves and the sky near it); the last: 16 vehicles at LOW (the world drawn at
    // half the pixels per side).
    struct Shot {
        int vehicles, quality;
        bool towardsSun;
        const char* name;
    };
    const Shot shots[] = {{0, 100, false, "ocean-0"},
                          {kVehicleCount, 100, false, "ocean-16"},
                          {0, 100, true, "ocean-sun"},
                          {kVehicleCount, 50, false, "ocean-16-low"}};
    for (const Shot& shot : shots) {
        setQuality(shot.quality);
        Frame frame(shot.vehicles);
        if (shot.towardsSun)
            GameObject::find("MainCamera")->transform()->setRotation(Rotations::euler(22, 150, 0));
        for (int i = 0; i < 40; ++i) {
            g_platform->pollEvents();
            frame.world.step(kFrame);
            g_renderer->drawGui();
            if (i < 39) g_platform->swap();
        }
        std::string file = dir + "/" + shot.name + ".png";
        if (g_renderer->saveScreenshot(file)) std::cout << "wrote " << file << "\n";
        g_platform->swap();
    }
    setQuality(100);
}

/// Each vehicle alone, seen from ahead on the starboard bow, for looking at the meshes.
void gallery(const std::string& dir) {
    for (const char* name : kVehicles) {
        World world;
        world.makeCurrent();
        buildScene(0);
        world.setRenderPass([&] { g_renderer->render(world); });
        GameObject* v = object(name, Vector3(0, 0, 60));
        v->transform()->setRotation(Rotations::euler(0, 215, 0));
        object("Model", Vector3(0, 0, 60))->addComponent<MeshRenderer>()->mesh =
            std::string("vehicles/") + name;
        GameObject::find("Model")->transform()->setRotation(Rotations::euler(0, 215, 0));
        GameObject* cam = GameObject::find("MainCamera");
        float size = MeshLibrary::get(std::string("vehicles/") + name)
                         ? MeshLibrary::get(std::string("vehicles/") + name)->radius()
                         : 20;
        cam->transform()->setPosition(Vector3(0, size * 0.45f, 60 - size * 1.7f));
        cam->transform()->lookAt(Vector3(0, 2, 60));
        for (int i = 0; i < 3; ++i) {
            g_platform->pollEvents();
            world.step(kFrame);
            if (i < 2) g_platform->swap();
        }
        std::string file = dir + "/vehicle-" + name + ".png";
        if (g_renderer->saveScreenshot(file)) std::cout << "wrote " << file << "\n";
        g_platform->swap();
        world.clear();
    }
}

} // namespace
} // namespace iw

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string shots, galleryDir;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0) shots = argv[i + 1];
        if (std::strcmp(argv[i], "--gallery") == 0) galleryDir = argv[i + 1];
    }
    iw::Debug::setQuiet(true);
    iw::test::SalvoScene::setUpContent();
    iw::Screen::setSize(iw::kWidth, iw::kHeight);
    iw::setQuality(100);
    iw::SdlPlatform platform;
    std::string error;
    if (!platform.open(iw::kWidth, iw::kHeight, error)) {
        std::cerr << "iw_bench_render: " << error << "\n";
        return 3;
    }
    iw::GlRenderer renderer;
    if (!renderer.init(error)) {
        std::cerr << "iw_bench_render: " << error << "\n";
        return 3;
    }
    iw::g_platform = &platform;
    iw::g_renderer = &renderer;
    if (!shots.empty()) iw::screenshots(shots);
    if (!galleryDir.empty()) iw::gallery(galleryDir);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
