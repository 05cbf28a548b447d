#pragma once
// The windowed renderer: draws the current world through its cameras (the main perspective view
// with sea, sky, islands, meshes, particles, lines and world labels; the orthographic UI plane),
// then the immediate-mode overlay. Needs the GL context made current by the platform window.
#include <memory>
#include <string>

namespace iw {

class World;

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Builds shaders, buffers and the font atlas in the current context. False with the reason
    /// in `error` when a shader does not compile; a missing font is only logged (no texts).
    bool init(std::string& error);
    /// Draws every enabled camera of `world` in depth order into the back buffer and fills
    /// RenderStats::lastFrame(). Call once per frame, as the world's render pass (after
    /// lateUpdate); it reads the scene and moves only particles.
    void render(World& world);
    /// Draws the frame's GUI commands (recorded by onGUI) and, in development builds, the
    /// frame-rate line that F1 switches. Call after the world's step, before the swap.
    void drawGui();
    /// Writes the back buffer (the frame just drawn: call before the swap) as a PNG; false
    /// (logged) when the file cannot be written.
    bool saveScreenshot(const std::string& pngPath);
    /// Waits until everything drawn so far is done (benchmarks time whole frames with it).
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace iw
