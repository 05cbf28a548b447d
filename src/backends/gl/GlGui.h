#pragma once
// The immediate-mode overlay on Dear ImGui: the game's GUI commands of the frame (labels and
// rectangles from onGUI) and the developer's frame-rate line, drawn over everything.
#include <string>

#include "backends/gl/GlProgram.h"

namespace iw {

class GlGui {
public:
    GlGui() = default;
    ~GlGui();
    GlGui(const GlGui&) = delete;
    GlGui& operator=(const GlGui&) = delete;

    /// Creates the GUI context and its font texture (the default font when `fontPath` is absent).
    bool init(const std::string& fontPath, std::string& error);
    /// Draws the frame's commands and, when `overlay` is not empty, that line at the top left.
    void draw(int width, int height, float deltaSeconds, const std::string& overlay);

private:
    void render(int width, int height);
    GlProgram _program;
    unsigned _vao = 0, _vbo = 0, _ibo = 0, _fontTexture = 0;
    bool _ready = false;
};

} // namespace iw
