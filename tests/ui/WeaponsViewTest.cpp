// The weapons in a real window under Xvfb: a cruiser firing a salvo at a destroyer 300 ahead, a
// torpedo running towards it with its wake, and a shell bursting on its hull. The test runs itself
// again under xvfb-run; the inner run draws the scene, saves a screenshot and checks it.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "backends/bullet/BulletPhysics.h"
#include "backends/gl/GlRenderer.h"
#include "backends/sdl/SdlPlatform.h"
#include "data/Registry.h"
#include "engine/World.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "support/SalvoScene.h"
#include "support/TestWorld.h"
#include "vehicles/WaterVehicleScript.h"
#include "weapons/BulletScript.h"
#include "weapons/GunScript.h"
#include "weapons/TorpedoScript.h"

namespace iw::test {
namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 1280, kHeight = 720;
constexpr const char* kInnerEnv = "IRONWAKE_WEAPONS_VIEW_FILE";

bool onPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

/// Counts pixels of a picture by a predicate over a box in fractions of the picture.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    bool load(const std::string& file) {
        int n = 0;
        std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(file.c_str(), &w, &h, &n, 3), stbi_image_free);
        if (!data) return false;
        px.assign(data.get(), data.get() + static_cast<std::size_t>(w) * h * 3);
        return true;
    }
    template <class F> int countIn(int x0, int y0, int x1, int y1, F f) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
                const unsigned char* c = &px[(static_cast<std::size_t>(y) * w + x) * 3];
                n += f(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f) ? 1 : 0;
            }
        return n;
    }
};

/// Where a world point lands in the screenshot (row 0 at the top); false behind the camera.
bool onScreen(const Camera& camera, const Vector3& world, int& x, int& y) {
    const Vector3 s = camera.worldToScreenPoint(world);
    if (s.z <= 0) return false;
    x = static_cast<int>(s.x);
    y = kHeight - 1 - static_cast<int>(s.y);
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
}

/// The inner run: draws the scene in the window that xvfb-run gives it and checks the picture.
void drawAndCheck(const std::string& file) {
    TestWorld t;
    SalvoScene::setUpContent();
    Screen::setSize(kWidth, kHeight);
    SdlPlatform platform;
    GlRenderer renderer;
    std::string error;
    ASSERT_TRUE(platform.open(kWidth, kHeight, error) && renderer.init(error)) << error;
    World& world = t.world;
    world.setPhysics(makeBulletPhysics());
    world.setRenderPass([&] { renderer.render(world); });
    Camera* camera = SalvoScene::addSea(Vector3(28, 30, -10));
    camera->transform()->lookAt(Vector3(0, 2, 150));
    Registry::playerCurrentPosition = Vector3(0, 0, 0);

    GameObject* cruiser = SalvoScene::addVehicle("Cruiser", "Friend", Vector3(0, 0, 0), 0);
    GameObject* destroyer = SalvoScene::addVehicle("Destroyer", "Enemy", Vector3(0, 0, 230), 90);
    for (int i = 0; i < 20; ++i)
        world.step(1.0 / 40.0);
    auto* script = cruiser->getComponent<WaterVehicleScript>();
    const Vector3 target = destroyer->transform()->position() + Vector3(0, 3, 0);
    for (auto& gun : script->weapons.guns)
        gun->targetPosition = target;
    // A torpedo towards the destroyer, a salvo every half second, and a shell bursting on the
    // destroyer's hull just before the picture.
    script->weapons.gunLoadingInterval = 0.5f;
    script->releaseTorpedo(script->getTorpedoInitialPosition(), target, "Torpedo");
    constexpr int frames = 130;
    for (int frame = 0; frame < frames; ++frame) {
        for (auto& gun : script->weapons.guns)
            gun->shoot = true;
        if (frame == frames - 8)
            Object::instantiate(Resources::load("Effects/ShellExplosion"), target + Vector3(0, 0, -4),
                                Rotations::identity())
                ->setActive(true);
        platform.pollEvents();
        world.step(1.0 / 40.0);
        renderer.drawGui();
        if (frame < frames - 1) platform.swap();
    }
    ASSERT_TRUE(renderer.saveScreenshot(file));
    Picture p;
    ASSERT_TRUE(p.load(file));

    // Tracers: hot yellow-orange near every shell in flight.
    auto tracer = [](float r, float g, float b) { return r > 0.9f && g > 0.55f && b < 0.55f; };
    int shellsInView = 0, shellsSeen = 0;
    for (GameObject* o : world.allObjects()) {
        if (!o->isAlive() || !o->getComponent<BulletScript>()) continue;
        int x = 0, y = 0;
        if (!onScreen(*camera, o->transform()->position(), x, y)) continue;
        ++shellsInView;
        shellsSeen += p.countIn(x - 12, y - 12, x + 12, y + 12, tracer) > 0 ? 1 : 0;
    }
    EXPECT_GT(shellsInView, 0);
    EXPECT_GE(shellsSeen * 2, shellsInView) << "shells in flight are not drawn";

    // The explosion's fire at the destroyer.
    int x = 0, y = 0;
    ASSERT_TRUE(onScreen(*camera, target, x, y));
    auto fire = [](float r, float g, float b) { return r > 0.75f && g > 0.3f && g < 0.75f && b < 0.35f; };
    EXPECT_GT(p.countIn(x - 80, y - 80, x + 80, y + 40, fire), 40) << "no explosion at the destroyer";

    // White foam on the sea behind the torpedo.
    TorpedoScript* torpedo = nullptr;
    for (GameObject* o : world.allObjects())
        if (o->isAlive() && o->getComponent<TorpedoScript>()) torpedo = o->getComponent<TorpedoScript>();
    ASSERT_NE(torpedo, nullptr);
    EXPECT_FALSE(torpedo->isExploded);
    const Vector3 behind = torpedo->transform()->position() - 6.0f * torpedo->transform()->forward();
    ASSERT_TRUE(onScreen(*camera, behind, x, y));
    auto foam = [](float r, float g, float b) { return r > 0.75f && g > 0.8f && b > 0.85f; };
    EXPECT_GT(p.countIn(x - 40, y - 25, x + 40, y + 25, foam), 15) << "no torpedo wake";

    platform.swap();
    world.clear();
    Physics::resetLayerCollisionMatrix();
}

TEST(WeaponsView, ShellsATorpedoWakeAndAnExplosionShowInTheWindow) {
    if (const char* file = std::getenv(kInnerEnv)) {
        drawAndCheck(file);
        return;
    }
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh)";
    TempDir dir;
    const fs::path png = dir.path() / "weapons.png";
    const fs::path out = dir.path() / "out.txt";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string cmd = std::string(kInnerEnv) + "='" + png.string() + "' xvfb-run -a -s \"-screen 0 " +
                            std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24\" '" + self +
                            "' --gtest_filter=WeaponsView.* >'" + out.string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rc, 0) << text;
    EXPECT_TRUE(fs::exists(png)) << text;
}

} // namespace
} // namespace iw::test
