// The process-wide physics settings. They live in the engine (not the backend) so that content
// loading can set the layer matrix before any physics world exists.
#include <string>

#include "platform/log.h"
#include "platform/physics.h"

namespace iw {

namespace {
constexpr int kLayerCount = 32;
constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr Vector3 kDefaultGravity{0.0f, -9.81f, 0.0f};

struct Settings {
    Vector3 gravity = kDefaultGravity;
    bool queriesHitTriggers = true;
    // Bit b of row a is set while layers a and b collide. Every writer below keeps the two halves
    // equal, so bit b of row a matches bit a of row b and a lookup needs only one of them.
    std::array<std::uint32_t, kLayerCount> matrix = allCollide();
    // Only ever grows, so a reader that remembers the last value can spot a changed matrix without
    // comparing 32 rows.
    std::uint64_t matrixVersion = 0;

    static constexpr std::array<std::uint32_t, kLayerCount> allCollide() {
        std::array<std::uint32_t, kLayerCount> rows{};
        rows.fill(kAllLayers);
        return rows;
    }
};

// Built at compile time: no first-use guard on every read (the ships read gravity every step).
constinit Settings g_settings;

Settings& settings() { return g_settings; }

bool validLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

// The layer must have passed validLayer first: shifting a 32-bit value by 32 or more is undefined.
// The unsigned 1 lets layer 31 use the top bit.
std::uint32_t bit(int layer) { return 1u << static_cast<unsigned>(layer); }
} // namespace

Vector3 Physics::gravity() { return settings().gravity; }
void Physics::setGravity(const Vector3& gravity) { settings().gravity = gravity; }
bool Physics::queriesHitTriggers() { return settings().queriesHitTriggers; }
void Physics::setQueriesHitTriggers(bool hit) { settings().queriesHitTriggers = hit; }

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (!validLayer(a) || !validLayer(b)) {
        Debug::log("Physics.ignoreLayerCollision: no layer " + std::to_string(a) + " or " +
                   std::to_string(b));
        return;
    }
    auto& rows = settings().matrix;
    // Kept for comparison at the end, so that a call which changes nothing leaves the version
    // alone.
    const auto before = rows;
    if (ignore) {
        // Both rows change together to keep the matrix symmetric. Ignoring layers 2 and 5 clears
        // 0x20 in row 2 and 0x4 in row 5; with a equal to b, both lines touch the same bit.
        rows[a] &= ~bit(b);
        rows[b] &= ~bit(a);
    } else {
        rows[a] |= bit(b);
        rows[b] |= bit(a);
    }
    if (rows != before) ++settings().matrixVersion;
}

bool Physics::getIgnoreLayerCollision(int a, int b) {
    // A layer out of range counts as not ignored, and unlike the setter this says nothing in the
    // log.
    if (!validLayer(a) || !validLayer(b)) return false;
    return (settings().matrix[a] & bit(b)) == 0;
}

void Physics::setLayerCollisionMatrix(const std::array<std::uint32_t, 32>& rows) {
    auto& m = settings().matrix;
    for (int a = 0; a < kLayerCount; ++a) {
        std::uint32_t row = 0;
        // A pair collides only when both given rows say so. If row 1 has bit 4 but row 4 lacks bit
        // 1, the pair ends up ignored in both.
        for (int b = 0; b < kLayerCount; ++b)
            if ((rows[a] & bit(b)) && (rows[b] & bit(a))) row |= bit(b);
        m[a] = row;
    }
    // Raised even when the new rows equal the old ones, unlike in ignoreLayerCollision.
    ++settings().matrixVersion;
}

std::array<std::uint32_t, 32> Physics::layerCollisionMatrix() { return settings().matrix; }

std::uint64_t Physics::layerCollisionMatrixVersion() { return settings().matrixVersion; }

void Physics::resetLayerCollisionMatrix() {
    settings().matrix = Settings::allCollide();
    ++settings().matrixVersion;
}

} // namespace iw
