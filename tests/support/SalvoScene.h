#pragma once
// A battle at sea with its weapons, for the windowed weapons test and the weapons and render
// benchmarks: the project's content and types, the open sea with its sun and camera, vehicles from
// their templates held still, and a salvo kept in flight between two lines of them (100 shells with
// their tracers, 20 torpedoes with their wakes, 4 rockets with their trails, and the explosions of
// whatever hits). Needs nothing of GoogleTest.
#include <string>
#include <vector>

#include "engine/World.h"
#include "platform/engine.h"

namespace iw {
class BulletScript;
class Camera;
class RocketScript;
class TorpedoScript;
class WaterVehicleScript;
} // namespace iw

namespace iw::test {

class SalvoScene {
public:
    static constexpr int kShells = 100, kTorpedoes = 20, kRockets = 4;
    static constexpr double kFrame = 1.0 / 40.0;
    /// The eight vehicles, in the order the lines take them.
    static constexpr const char* kVehicleNames[] = {"Cruiser",     "Destroyer",   "Helicopter Carrier",
                                                    "Metal Shark", "USS Freedom", "Phoebe 2020",
                                                    "Poseidon S1", "Corvette"};

    /// The content root, the project's layers and collision matrix, the render, physics, vehicle,
    /// weapon and camera types, and a battle as the kind of game. Once per process.
    static void setUpContent();
    /// The look of the open sea in the current world: render settings, the sun, a water trigger
    /// under the surface for the shells that fall short, and the main camera at `at`.
    static Camera* addSea(const Vector3& at);
    /// A vehicle from its template on `side` ("Friend" or "Enemy"), under way with no orders.
    static GameObject* addVehicle(const std::string& name, const std::string& side, const Vector3& at,
                                  float yaw);

    /// Two lines of `vehicles` facing each other across 240 m, broadside on, settled on the water;
    /// with `projectiles`, every step keeps the salvo in flight between them.
    SalvoScene(int vehicles, bool projectiles);
    ~SalvoScene();
    SalvoScene(const SalvoScene&) = delete;
    SalvoScene& operator=(const SalvoScene&) = delete;

    /// One frame of 1/40 s; the fleets stay whole so that the battle never ends.
    void step();

    World world;

private:
    WaterVehicleScript* pick(bool enemy);
    void topUp();
    void shell();
    void torpedo();
    void rocket();
    template <class T> void track(std::vector<Ref<T>>& list);

    bool _projectiles;
    std::vector<WaterVehicleScript*> _friends, _enemies;
    std::vector<Ref<BulletScript>> _shells;
    std::vector<Ref<TorpedoScript>> _torpedoes;
    std::vector<Ref<RocketScript>> _rockets;
};

} // namespace iw::test
