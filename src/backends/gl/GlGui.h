#pragma once
// The immediate-mode overlay on Dear ImGui: the game's GUI commands of the frame (labels with
// colour mark-up, rectangles and tinted pictures from onGUI) and the developer's frame-rate line,
// drawn over everything.
#include <functional>
#include <string>

#include "backends/gl/GlProgram.h"

namespace iw {

class Sprite;

class GlGui {
public:
    GlGui() = default;
    ~GlGui();
    GlGui(const GlGui&) = delete;
    GlGui& operator=(const GlGui&) = delete;

    /// Creates the GUI context and its font texture (the default font when `fontPath` is absent).
    bool init(const std::string& fontPath, std::string& error);
    /// Draws the frame's commands and, when `overlay` is not empty, that line at the top left.
    /// `textureOf` gives the GL texture of a sprite (0: none; the picture is a plain rectangle).
    void draw(int width, int height, float deltaSeconds, const std::string& overlay,
              const std::function<unsigned(const Sprite*)>& textureOf);

private:
    void render(int width, int height);
    GlProgram _program;
    unsigned _vao = 0, _vbo = 0, _ibo = 0, _fontTexture = 0;
    bool _ready = false;
};

} // namespace iw
