#pragma once
// The physics benchmark's reference: bodies on a floor built on Bullet directly, without the
// engine, set up as the backend sets up its world. The benchmark runs the same work through the
// game's interface and compares. Not part of the game.
#include <memory>
#include <vector>

#include "platform/math.h"

namespace iw {

class BulletReferenceScene {
public:
    struct Body {
        Vector3 position{0, 0, 0};
        bool box = false; // a box of `boxSize`, else a sphere of `sphereRadius`
    };
    struct Setup {
        Vector3 floorSize{40, 1, 40}; // its top at y = 0
        Vector3 boxSize{1, 1, 1};
        float sphereRadius = 0.5f;
        float mass = 1;
        float angularDamping = 0.05f;
        float sleepThreshold = 0.1f;
        std::vector<Body> bodies;
    };

    explicit BulletReferenceScene(const Setup& setup);
    ~BulletReferenceScene();
    BulletReferenceScene(const BulletReferenceScene&) = delete;
    BulletReferenceScene& operator=(const BulletReferenceScene&) = delete;

    /// One step of `dt` seconds with gravity (0, −9.81, 0).
    void step(float dt);
    /// Whether the segment from `from` to `to` hits anything (nearest-hit query).
    bool raycast(const Vector3& from, const Vector3& to) const;

private:
    struct Scene;
    std::unique_ptr<Scene> _scene;
};

} // namespace iw
