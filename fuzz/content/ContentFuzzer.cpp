// Any bytes as content: parsed as a scene file and built into a world, then as a template and
// instantiated, each followed by a few frames with real physics. Content errors must be logged
// and skipped; nothing may crash, leak, overflow or hang.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/GameWiring.h"
#include "backends/bullet/BulletPhysics.h"
#include "engine/Content.h"
#include "engine/World.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/time.h"

namespace {

constexpr double kFrame = 1.0 / 40.0;
// Four steps of 1/40 s give each built world 0.1 s of game time before it is cleared.
constexpr int kFramesPerInput = 4;

// What is costly to build and shared by all inputs: the preferences store, one world with real
// physics, the project settings and the registered types. PrefsStore::install gets a bare pointer,
// so the store has to stay alive as long as this object.
struct Setup {
    std::unique_ptr<iw::PrefsStore> store;
    std::unique_ptr<iw::World> world;
    std::vector<std::pair<int, int>> ignoredPairs;

    Setup() {
        iw::Debug::setQuiet(true);
        iw::Resources::setContentRoot(IRONWAKE_CONTENT_DIR);
        // The process id in the name keeps fuzzers running side by side out of each other's
        // preferences.
        const std::string dataDir =
            (std::filesystem::temp_directory_path() / ("ironwake-fuzz-" + std::to_string(::getpid()))).string();
        store = iw::openPrefsStore(dataDir);
        iw::PrefsStore::install(store.get());
        world = std::make_unique<iw::World>();
        world->makeCurrent();
        world->setPhysics(iw::makeBulletPhysics());
        iw::content::loadProject(iw::Resources::contentRoot() + "/project.json", ignoredPairs);
        for (auto [a, b] : ignoredPairs) iw::Physics::ignoreLayerCollision(a, b, true);
        iw::GameWiring::registerAllTypes();
    }
};

// Built on the first input and never deleted, so later inputs skip the loading and no destructor
// runs at exit.
Setup& setup() {
    static Setup* s = new Setup;
    return *s;
}

void runFrames(iw::World& world) {
    for (int i = 0; i < kFramesPerInput; ++i) world.step(kFrame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setup& s = setup();
    iw::World& world = *s.world;
    // The same seed for each input, so a failing input does not depend on the random numbers drawn
    // before it.
    iw::Random::initState(1);
    const std::string text(reinterpret_cast<const char*>(data), size);

    iw::SceneData scene;
    scene.name = "fuzz";
    scene.file = "fuzz-scene.json";
    if (iw::content::parseJson(text, scene.file, scene.root) && scene.root.is_object()) {
        iw::content::instantiateScene(world, scene);
        runFrames(world);
        world.clear();

        auto templateData = std::make_shared<iw::Template::Data>();
        templateData->file = "fuzz-template.json";
        // The scene is already built and cleared by now, so its tree can be moved instead of
        // copied.
        templateData->root = std::move(scene.root);
        iw::Template t("Fuzz/Input", templateData);
        if (iw::Object::instantiate(&t, iw::Vector3(0, 0, 0), iw::Quaternion(1, 0, 0, 0))) runFrames(world);
        world.clear();
    }
    // The time scale outlives the input, so it is put back to 1 even when the text was not parsed.
    iw::Time::setTimeScale(1);
    return 0;
}
