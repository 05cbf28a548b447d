#pragma once
// The sea and the sky: a wave-displaced disc of water centred under the camera out to its far
// plane, and a dome of sky with the sun drawn only where nothing else was. Below the horizon the
// camera's clear is the haze colour, into which the sea beyond the disc melts.
#include <string>
#include <vector>

#include "backends/gl/GlProgram.h"
#include "platform/math.h"

namespace iw {

/// The scene's light and air for one camera, shared by every shader.
struct GlLook {
    Vector3 cameraPosition{0, 0, 0};
    Vector3 sunDirection{0, 1, 0}; // towards the sun
    Vector3 sunColor{1, 1, 1};
    Vector3 ambient{0.4f, 0.4f, 0.4f};
    Vector3 skyColor{0.3f, 0.5f, 0.8f};
    Vector3 horizonColor{0.7f, 0.8f, 0.9f};
    Vector3 waterColor{0.1f, 0.3f, 0.4f};
    Vector3 deepWaterColor{0.02f, 0.1f, 0.2f};
    Vector3 hazeColor{0.7f, 0.8f, 0.9f};
    float hazeStart = 300;
    float hazeEnd = 900;
    bool underwater = false;
    bool highQuality = true;
    float time = 0;
};

class GlEnvironment {
public:
    GlEnvironment() = default;
    ~GlEnvironment();
    GlEnvironment(const GlEnvironment&) = delete;
    GlEnvironment& operator=(const GlEnvironment&) = delete;

    bool init(std::string& error);
    /// Shallow water shows round each island: centre (x, z) and radius.
    struct Shallow {
        Vector2 center;
        float radius;
    };
    /// Draws the sea disc of `radius` about the camera (depth tested and written).
    void drawSea(const Matrix4& viewProj, const GlLook& look, float radius,
                 const std::vector<Shallow>& shallows);
    /// Fills what nothing nearer covered with sky and the sun's disc at `distance` from the camera
    /// (just inside the far plane); under water the whole dome is murk. Depth tested, not written.
    void drawSky(const Matrix4& viewProj, const GlLook& look, float distance);

private:
    void buildGrid(bool fine);
    void buildDome();
    /// For each wedge of the sea disc about `eye`: whether any of it can be in view.
    std::vector<bool> wedgesInView(const Matrix4& viewProj, const Vector3& eye, float radius) const;
    void drawSun(const Matrix4& viewProj, const GlLook& look, float distance);
    GlProgram _sea, _seaGlints, _sky, _sun;
    unsigned _gridVao = 0, _gridVbo = 0, _gridIbo = 0;
    int _gridIndexCount = 0, _gridSegments = 1;
    bool _gridFine = true;
    unsigned _domeVao = 0, _domeVbo = 0, _domeIbo = 0;
    int _domeUpperCount = 0, _domeIndexCount = 0;
    unsigned _sunVao = 0, _sunVbo = 0;
};

} // namespace iw
