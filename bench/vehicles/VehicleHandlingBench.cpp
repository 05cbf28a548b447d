// The handling of the eight vehicles, measured headless on real physics from their templates:
// rest height, top speed, time to 90 % of it, turning circle at full helm, righting after a heel
// and the time to sink. Prints the table (Markdown) and then times one simulated fleet frame.
//
//   iw_bench_vehicles                 the table, then the benchmark
//   iw_bench_vehicles --table-only    the table only
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "backends/bullet/BulletPhysics.h"
#include "behaviours/AbstractBehaviourScript.h"
#include "controls/register_camera_types.h"
#include "engine/Content.h"
#include "engine/World.h"
#include "game/GameManager.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "vehicles/WaterVehicleScript.h"
#include "vehicles/register_vehicles_types.h"
#include "weapons/register_weapons_types.h"

namespace iw {
namespace {

// Simulated time per step, 25 ms. Everything in the tables is measured in it, so the speed of the
// machine doesn't change the figures.
constexpr double frameSeconds = 1.0 / 40.0;
// Each name is both the row label and the end of the resource path under PlayerShips/, so it must
// match the content exactly.
const char* const vehicleNames[] = {"Cruiser",     "Destroyer",   "Helicopter Carrier", "Metal Shark",
                                    "USS Freedom", "Phoebe 2020", "Poseidon S1",        "Corvette"};
const char* const submarineNames[] = {"Poseidon S1"};

/// Holds the orders the measurement gives.
class Helm : public AbstractBehaviourScript {};

// Euler angles can come back as 0 to 360, so a heel of 10° to the other side reads 350: 350 - 360
// = -10, returned as 10.
float fromLevel(float degrees) { return std::fabs(degrees > 180.0f ? degrees - 360.0f : degrees); }

void setUpProcess() {
    // main calls this before the tables and the benchmark calls it again; the guard keeps content
    // and types from being loaded and registered twice.
    static bool done = false;
    if (done) return;
    done = true;
    Debug::setQuiet(true);
    Resources::setContentRoot(IRONWAKE_CONTENT_DIR);
    std::vector<std::pair<int, int>> ignored;
    content::loadProject(std::string(IRONWAKE_CONTENT_DIR) + "/project.json", ignored);
    registerRenderTypes();
    registerVehiclesTypes();
    registerWeaponsTypes();
    registerCameraTypes();
    // A battle with the vehicle on the friendly side: no distance rules, no difficulty scaling.
    GameManager::instance().gameType = GameManager::GameType::BATTLE;
}

/// One vehicle alone on the sea in its own world.
class Sea {
public:
    explicit Sea(const std::string& name) {
        // The same seed for every Sea makes a measurement independent of the ones before it.
        Random::initState(1);
        // The world must be current and have its physics before the vehicle is created, because
        // instantiate isn't told which world to use.
        world.makeCurrent();
        world.setPhysics(makeBulletPhysics());
        GameObject* object = Object::instantiate(Resources::load("PlayerShips/" + name), Vector3(0, 0, 0),
                                                 Rotations::identity());
        object->setTag("Friend");
        object->setLayer(LayerMask::nameToLayer("Friend"));
        object->setActive(true);
        vehicle = object->getComponent<WaterVehicleScript>();
        helm = object->addComponent<Helm>();
        helm->thrust = 0.0f;
        // From here on the vehicle takes its orders from the helm, which the measurements change
        // between frames. Thrust starts at 0 so that it can settle first.
        vehicle->behaviourScript = helm;
    }
    ~Sea() { world.clear(); }

    void frame() {
        // The world and the time counter advance together; stepping the world directly would put
        // every measured time out.
        world.step(frameSeconds);
        time += frameSeconds;
    }
    void run(double seconds) {
        // Rounds up to whole frames: a run of 0.03 s takes two steps, 0.05 s in all.
        for (double end = time + seconds; time < end;)
            frame();
    }
    float heading() const {
        const Vector3 f = vehicle->forward();
        // Zero is along +Z and 90 along +X. The result jumps between 180 and -180, so two headings
        // must be compared through deltaAngle.
        return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    }
    /// The highest world point of the vehicle's solid colliders.
    float topHeight() const {
        float top = -1e9f;
        // Takes all eight corners into world space, since on a heeled or sinking hull any of them
        // may be the highest. The bits of i choose the signs: i = 5 gives +x, -y, +z.
        auto corners = [&](Transform* t, const Vector3& center, const Vector3& size) {
            for (int i = 0; i < 8; ++i) {
                const Vector3 c = center + 0.5f * Vector3(i & 1 ? size.x : -size.x, i & 2 ? size.y : -size.y,
                                                          i & 4 ? size.z : -size.z);
                top = std::max(top, t->transformPoint(c).y);
            }
        };
        for (auto* box : vehicle->getComponentsInChildren<BoxCollider>(true))
            corners(box->transform(), box->center(), box->size());
        for (auto* capsule : vehicle->getComponentsInChildren<CapsuleCollider>(true)) {
            // A capsule is measured by the box around it: radius 1 and height 6 along axis 2 give
            // 2 × 2 × 6. The corners stick out past the round ends, so the result can be slightly
            // too high but not too low.
            Vector3 size(2 * capsule->radius());
            size[capsule->direction()] = capsule->height();
            corners(capsule->transform(), capsule->center(), size);
        }
        return top;
    }
    /// The top of the bow in the hull's own axes: the front end of the root collider at its top.
    Vector3 bowTop() const {
        // The maximum is taken per component, so height and length may come from different
        // colliders, and neither falls below 0. Child objects are left out, which keeps masts and
        // superstructure from counting as bow.
        Vector3 bow(0.0f);
        for (auto* box : vehicle->getComponents<BoxCollider>())
            bow = glm::max(
                bow, Vector3(0, box->center().y + box->size().y / 2, box->center().z + box->size().z / 2));
        for (auto* capsule : vehicle->getComponents<CapsuleCollider>())
            if (capsule->direction() == 2)
                bow = glm::max(bow, Vector3(0, capsule->center().y + capsule->radius(),
                                            capsule->center().z + capsule->height() / 2));
        return bow;
    }

    World world;
    // Both point to components of the object living in world, so they are valid only until the
    // world is cleared.
    WaterVehicleScript* vehicle = nullptr;
    Helm* helm = nullptr;
    double time = 0;
};

// A time of -1 means that the event didn't happen within its limit, and the table shows it as a
// dash.
struct Handling {
    std::string name;
    float mass = 0;
    float restHeight = 0, restHeel = 0;
    float topSpeed = 0, timeTo90 = -1;
    float turningCircle = 0, turnSpeed = 0;
    float rightingTime = -1;
    float bowUnder = -1, allUnder = -1;
    bool bowFirst = false;
};

void measureRest(const std::string& name, Handling& h) {
    Sea sea(name);
    h.mass = sea.vehicle->rigidbody()->mass();
    // Lets the drop into the water die down; height is then averaged over 5 s, about 200 frames,
    // while heel keeps the worst roll or pitch seen.
    sea.run(15.0);
    double sum = 0;
    int n = 0;
    float heel = 0;
    for (double end = sea.time + 5.0; sea.time < end; ++n) {
        sea.frame();
        sum += sea.vehicle->centerOfMassHeight();
        heel = std::max({heel, fromLevel(sea.vehicle->transform()->eulerAngles().z),
                         fromLevel(sea.vehicle->transform()->eulerAngles().x)});
    }
    h.restHeight = static_cast<float>(sum / n);
    h.restHeel = heel;

    // The hull is turned in one go, not pushed, so every vehicle starts from the same 20°. This
    // also sets its yaw and pitch to 0.
    sea.vehicle->transform()->setRotation(Rotations::euler(0, 0, 20));
    const double heeledAt = sea.time;
    for (double settled = -1; sea.time < heeledAt + 30.0;) {
        sea.frame();
        const bool level = fromLevel(sea.vehicle->transform()->eulerAngles().z) < 2.0f;
        // Remembers when the heel came under 2° and forgets it if the hull rolls out again; 2 s of
        // staying level are needed. Level at 3.0 s, out at 3.4 s and level for good from 5.0 s
        // gives 5.0, without the 2 s of proof.
        if (level && settled < 0) settled = sea.time;
        if (!level) settled = -1;
        if (settled >= 0 && sea.time - settled > 2.0) {
            h.rightingTime = static_cast<float>(settled - heeledAt);
            break;
        }
    }
}

void measureSpeedAndTurn(const std::string& name, Handling& h) {
    Sea sea(name);
    sea.run(3.0);
    sea.helm->thrust = 1.0f;
    const double start = sea.time;
    std::vector<std::pair<double, float>> speeds;
    while (sea.time < start + 120.0) {
        sea.frame();
        speeds.emplace_back(sea.time - start, sea.vehicle->speed());
    }
    // The speed after 120 s at full thrust is taken as the top speed. The 90 % mark depends on it,
    // so the samples are stored and searched afterwards: for 20 m/s, the first one at 18 or more.
    h.topSpeed = speeds.back().second;
    for (auto& [t, v] : speeds)
        if (v >= 0.9f * h.topSpeed) {
            h.timeTo90 = static_cast<float>(t);
            break;
        }

    sea.helm->roll = 1.0f;
    // Let the turn settle over half a circle, then record one full circle.
    float turned = 0, last = sea.heading();
    auto advance = [&] {
        sea.frame();
        const float now = sea.heading();
        // deltaAngle takes the short way round, so going from 179 to -179 adds 2° and not 358.
        turned += std::fabs(Mathf::deltaAngle(last, now));
        last = now;
    };
    // Both limits count from the start of the speed run, so a vehicle that hardly turns still ends
    // the measurement.
    while (turned < 180.0f && sea.time < start + 600.0)
        advance();
    std::vector<Vector3> track;
    double speedSum = 0;
    turned = 0;
    while (turned < 360.0f && sea.time < start + 1200.0) {
        advance();
        track.push_back(sea.vehicle->position());
        speedSum += sea.vehicle->horizontalSpeed();
    }
    float diameter = 0;
    // The diameter is the largest horizontal distance between two track points. Steps of 4 frames,
    // 0.1 s, cut the number of pairs by about 16; at 20 m/s the points are 2 m apart.
    for (std::size_t i = 0; i < track.size(); i += 4)
        for (std::size_t j = i + 1; j < track.size(); j += 4) {
            Vector3 d = track[i] - track[j];
            d.y = 0;
            diameter = std::max(diameter, Vectors::magnitude(d));
        }
    h.turningCircle = diameter;
    h.turnSpeed = track.empty() ? 0.0f : static_cast<float>(speedSum / track.size());
}

void measureSinking(const std::string& name, Handling& h) {
    Sea sea(name);
    sea.run(5.0);
    // Starts the sinking directly, with no hit that would push the hull and change how it goes
    // down.
    sea.vehicle->health = 0.0f;
    const double start = sea.time;
    // Kept in the hull's own axes and taken to world space every frame, so it follows the bow as
    // the hull tilts. The sea surface is at y = 0.
    const Vector3 bow = sea.bowTop();
    float bowUnder = -1;
    while (sea.time < start + 9.9) {
        sea.frame();
        const float t = static_cast<float>(sea.time - start);
        if (bowUnder < 0 && sea.vehicle->transform()->transformPoint(bow).y < 0.0f) bowUnder = t;
        if (h.allUnder < 0 && sea.topHeight() < 0.0f) {
            h.allUnder = t;
            // The attitude is read at the moment the last corner goes under, not at the end of the
            // run.
            h.bowFirst = sea.vehicle->forward().y < 0.0f;
        }
    }
    h.bowUnder = bowUnder;
}

/// A submarine's dive under way at full speed and full dive order: time to 20 m, the bow angle it
/// takes, how well it holds that depth with the orders released, and the time back to the surface.
struct Dive {
    std::string name;
    float timeTo20 = -1, bowDegrees = 0, drift = 0, timeToSurface = -1;
};

Dive measureDive(const std::string& name) {
    Dive d;
    d.name = name;
    Sea sea(name);
    sea.helm->thrust = 1.0f;
    sea.run(30.0);
    sea.helm->pitch = -1.0f;
    const double start = sea.time;
    while (sea.time < start + 120.0 && sea.vehicle->centerOfMassHeight() > -20.0f) {
        sea.frame();
        // A forward.y of -0.5 is a bow 30° down. The maximum starts at 0, so a raised bow doesn't
        // count.
        d.bowDegrees = std::max(d.bowDegrees, std::asin(-sea.vehicle->forward().y) * Mathf::Rad2Deg);
    }
    // The loop also ends after 120 s, so the depth is checked again before a time is recorded.
    if (sea.vehicle->centerOfMassHeight() <= -20.0f) d.timeTo20 = static_cast<float>(sea.time - start);
    // Only the dive order is released; thrust stays full. The first 10 s let the hull level out,
    // and drift is the net change over the next 10, not the largest excursion.
    sea.helm->pitch = 0.0f;
    sea.run(10.0);
    const float held = sea.vehicle->centerOfMassHeight();
    sea.run(10.0);
    d.drift = std::fabs(sea.vehicle->centerOfMassHeight() - held);
    sea.helm->pitch = 1.0f;
    const double rise = sea.time;
    // Half a metre below the surface counts as surfaced. A boat already above that gets a time of
    // 0.
    while (sea.time < rise + 120.0 && sea.vehicle->centerOfMassHeight() < -0.5f)
        sea.frame();
    if (sea.vehicle->centerOfMassHeight() >= -0.5f) d.timeToSurface = static_cast<float>(sea.time - rise);
    return d;
}

std::vector<Handling> measureAll() {
    std::vector<Handling> table;
    for (const char* name : vehicleNames) {
        Handling h;
        h.name = name;
        measureRest(name, h);
        measureSpeedAndTurn(name, h);
        measureSinking(name, h);
        table.push_back(h);
    }
    return table;
}

std::string seconds(float s) {
    if (s < 0) return "—";
    char b[32];
    std::snprintf(b, sizeof b, "%.1f s", static_cast<double>(s));
    return b;
}

void printTable(const std::vector<Handling>& table) {
    std::printf(
        "| Vehicle | Mass (kg) | Rest height | Heel at rest | Top speed | Time to 90 %% | Turning circle "
        "(speed in turn) | Righting from 20° | Time to sink | Bow under |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Handling& h : table) {
        std::printf(
            "| %s | %.0f | %+.2f m | %.1f° | %.1f m/s | %s | %.0f m (%.1f m/s) | %s | %s%s | %s |\n",
            h.name.c_str(), static_cast<double>(h.mass), static_cast<double>(h.restHeight),
            static_cast<double>(h.restHeel), static_cast<double>(h.topSpeed), seconds(h.timeTo90).c_str(),
            static_cast<double>(h.turningCircle), static_cast<double>(h.turnSpeed),
            seconds(h.rightingTime).c_str(), seconds(h.allUnder).c_str(),
            h.allUnder < 0 ? "" : (h.bowFirst ? ", bow down" : ", bow up"), seconds(h.bowUnder).c_str());
    }
    // Pushes the table out before later output, which may be written through a different stream.
    std::fflush(stdout);
}

/// One frame of all eight vehicles under way and turning on one sea.
void BM_FleetFrame(benchmark::State& state) {
    setUpProcess();
    World world;
    world.makeCurrent();
    world.setPhysics(makeBulletPhysics());
    int i = 0;
    for (const char* name : vehicleNames) {
        // The vehicles stand 200 m apart, from x = 0 to 1400, so that they don't run into each
        // other while turning.
        GameObject* object = Object::instantiate(Resources::load(std::string("PlayerShips/") + name),
                                                 Vector3(200.0f * i++, 0, 0), Rotations::identity());
        object->setLayer(LayerMask::nameToLayer("Friend"));
        object->setActive(true);
        auto* helm = object->addComponent<Helm>();
        helm->thrust = 1.0f;
        helm->roll = 0.5f;
        object->getComponent<WaterVehicleScript>()->behaviourScript = helm;
    }
    // Gets the fleet under way before timing starts; only the steps in the loop below are
    // measured.
    world.run(5.0, frameSeconds);
    for (auto _ : state)
        world.step(frameSeconds);
    world.clear();
}
BENCHMARK(BM_FleetFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace iw

int main(int argc, char** argv) {
    iw::setUpProcess();
    iw::printTable(iw::measureAll());
    std::printf(
        "\n| Submarine | Dive to 20 m at full speed | Bow down | Depth drift in 10 s, orders released | "
        "Back to the surface |\n|---|---|---|---|---|\n");
    for (const char* name : iw::submarineNames) {
        const iw::Dive d = iw::measureDive(name);
        std::printf("| %s | %s | %.1f° | %.2f m | %s |\n", d.name.c_str(), iw::seconds(d.timeTo20).c_str(),
                    static_cast<double>(d.bowDegrees), static_cast<double>(d.drift),
                    iw::seconds(d.timeToSurface).c_str());
    }
    std::fflush(stdout);
    // Checked before the benchmark library sees the arguments; both tables have been printed by
    // then.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--table-only") == 0) return 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
