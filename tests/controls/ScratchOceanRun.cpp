// TEMPORARY (not listed for ctest): the ocean scene sailed by the autopilot, to measure.
#include <chrono>
#include <cstdlib>
#include <thread>
#include <gtest/gtest.h>

#include "backends/bullet/BulletPhysics.h"
#include "battle/BattleManager.h"
#include "battle/register_battle_types.h"
#include "behaviours/register_behaviours_types.h"
#include "controls/HeadlessInput.h"
#include "controls/InputManager.h"
#include "controls/register_controls_types.h"
#include "data/PlayerModel.h"
#include "engine/Content.h"
#include "game/GameLauncher.h"
#include "game/GameManager.h"
#include "game/register_game_types.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/time.h"
#include "support/TestWorld.h"
#include "vehicles/register_vehicles_types.h"

using namespace iw;

// Launches a game through GameLauncher, steps the world frame by frame and prints measurements of
// the player's ship at the end. Environment variables choose the game, vehicle, seed, start pose,
// run time and input script. The assertions cover just the loading of the script and the launch;
// speed, standstill and depth are reported for a person to judge, so a poor run still passes.
TEST(Scratch, OceanAutopilot) {
    test::TestWorld w(std::getenv("SEED") ? std::atoi(std::getenv("SEED")) : 1);
    std::vector<std::pair<int, int>> ignored;
    content::loadProject(std::string(IRONWAKE_CONTENT_DIR) + "/project.json", ignored);
    w.world.setPhysics(makeBulletPhysics());
    registerRenderTypes();
    registerVehiclesTypes();
    registerGameTypes();
    registerBehavioursTypes();
    registerBattleTypes();
    registerControlsTypes();
    HeadlessInput input;
    const char* script = std::getenv("SCRIPT");
    if (script) {
        std::string error;
        ASSERT_TRUE(input.loadScript(script, error)) << error;
    } else {
    }
    bool autopilotOn = false;
    // The lambda holds a reference to the input object, which has to stay alive while frames are
    // run.
    w.world.setInputPass([&] { input.feedFrame(); });
    GameLauncher::Options o;
    o.game = std::getenv("GAME") ? std::getenv("GAME") : "free";
    if (std::getenv("VEHICLE")) o.vehicle = std::atoi(std::getenv("VEHICLE"));
    std::string error;
    ASSERT_TRUE(GameLauncher::launch(o, error)) << error;
    // Runs at most 5000 frames with a millisecond of real time before each. Running out is no
    // error here: the main loop looks for UICamera again before it places the controls.
    for (int k = 0; k < 5000 && !GameObject::find("UICamera"); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        w.frame();
    }
    printf("scene up after %.2f s of frames\n", Time::unscaledTime());
    bool placed = false;
    Vector3 last(0);
    // The extremes start far outside real values, so the first sample replaces them. If the run
    // ends before sampling starts, these start values are what gets printed.
    float stillFor = 0, maxStill = 0, minSpeed = 1e9f;
    int landFrames = 0;
    float highestBed = -1e9f;
    double total = std::getenv("RUN_SECONDS") ? std::atof(std::getenv("RUN_SECONDS")) : 120;
    // The run counts 40 frames to a second, so the default 120 seconds give 4800 passes. Passes
    // spent waiting for the camera or the player count too.
    for (int i = 0; i < static_cast<int>(total * 40); ++i) {
        w.frame();
        if (!placed) {
            GameObject* cam = GameObject::find("UICamera");
            if (!cam) continue;
            Object::instantiate(Resources::load("UI/GameControls"), cam->transform()->position() + Vector3(0, 0, 1),
                                Rotations::identity());
            GameObject::create("InputManager")->addComponent<InputManager>();
            placed = true;
        }
        GameObject* p = GameObject::findWithTag("Player");
        if (i % 400 == 0) printf("frame %d objects %zu placed %d player %p scene %s\n", i, w.world.allObjects().size(), placed, (void*)p, w.world.activeSceneName().c_str());
        if (!p) continue;
        // The autopilot runs when no script was given. The flag makes this block run once, so the
        // start pose is applied a single time, on the first frame that has a player.
        if (!script && !autopilotOn) {
            if (getenv("STARTX")) {
                p->transform()->setPositionAndRotation(Vector3(atof(getenv("STARTX")), p->transform()->position().y, atof(getenv("STARTZ"))),
                    Rotations::euler(0, getenv("HEADING") ? atof(getenv("HEADING")) : 0, 0));
            }
            input.enableAutopilot(true, std::getenv("SEED") ? std::atoi(std::getenv("SEED")) : 1);
            autopilotOn = true;
        }
        Vector3 pos = p->transform()->position();
        Rigidbody* rb = p->getComponent<Rigidbody>();
        float speed = rb ? glm::length(rb->velocity()) : 0;
        // Each frame adds 1/40 s, so 40 slow frames in a row make one second, and one faster frame
        // starts the count again. The first 400 frames, ten seconds, are left out as start-up.
        if (i > 400 && speed < 0.5f) stillFor += 0.025f; else stillFor = 0;
        maxStill = std::max(maxStill, stillFor);
        if (getenv("VERBOSE") && i % 200 == 0)
            printf("t=%.1f pos=(%.0f, %.1f, %.0f) speed=%.1f thrust=%.2f roll=%.2f look=(%.1f,%.1f) touches=%d\n",
                   Time::unscaledTime(), pos.x, pos.y, pos.z, speed, InputManager::thrust, InputManager::roll,
                   InputManager::lookDirection.x, InputManager::lookDirection.y, Input::touchCount());
        last = pos;
        RaycastHit hit;
        if (i > 200) {
            // The ray starts 50 units up and reaches down to y = -150, hitting the Terrain layer
            // alone. Where it hits nothing, the depth figures stay as they were.
            if (Physics::raycast(Vector3(pos.x, 50, pos.z), Vector3(0, -1, 0), hit, 200, LayerMask::getMask({"Terrain"}), QueryTriggerInteraction::Ignore)) {
                if (hit.point.y > -6) ++landFrames;
                highestBed = std::max(highestBed, hit.point.y);
            }
            minSpeed = std::min(minSpeed, speed);
        }
    }
    printf("RESULT game=%s vehicle=%s seed=%s: max still %.1f s, min speed %.1f, frames over shallows %d, highest bed %.1f, end (%.0f, %.0f), outcome %s\n",
           o.game.c_str(), getenv("VEHICLE") ? getenv("VEHICLE") : "-", getenv("SEED") ? getenv("SEED") : "1", maxStill, minSpeed,
           landFrames, highestBed, last.x, last.z, GameLauncher::outcome().c_str());
}
