/*
 * Turns the frame's queued GUI commands and the overlay line into one Dear ImGui draw list and
 * draws it with its own program and buffers. init() has to succeed first; until then draw() does
 * nothing. draw() opens an ImGui frame, adds the shapes in queue order, empties the queue and
 * closes the frame, after which render() uploads the resulting lists and issues the GL calls.
 * Texture names travel through ImGui as ImTextureID values and are cast back in render().
 */
#include "backends/gl/GlGui.h"

#include <algorithm>
#include <filesystem>

#include <epoxy/gl.h>
#include <imgui.h>

#include "backends/gl/GlCounters.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace iw {

namespace {

constexpr float kFontPixels = 18;

// Maps pixels with y down to clip space with y up: on an 800 by 600 screen (0, 0) becomes (-1, 1)
// and (800, 600) becomes (1, -1).
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// One shader serves all shapes: the font atlas is white with coverage in alpha, so text and plain
// rectangles take the vertex colour, while pictures are tinted by it.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

ImU32 toImColor(const Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

/// A label's coloured runs split into lines, measured, and placed by its anchor; lines are
/// left-aligned within the block.
void drawLabel(ImDrawList* list, const GUI::Command& c) {
    struct Line {
        std::vector<TextRun> runs;
        float width = 0;
    };
    // Starts with one line so that lines.back() is valid from the first run on. A run without a
    // newline leaves its line open, and the next run continues on it.
    std::vector<Line> lines(1);
    for (const TextRun& run : parseColorMarkup(c.text, c.color)) {
        std::size_t start = 0;
        // "A\nB" puts A on the current line and B on a new one. A newline at the very end still
        // opens an empty line, which counts towards the block's height.
        while (true) {
            const std::size_t end = run.text.find('\n', start);
            std::string piece = run.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!piece.empty()) lines.back().runs.push_back({std::move(piece), run.color});
            if (end == std::string::npos) break;
            lines.emplace_back();
            start = end + 1;
        }
    }
    const float lineHeight = ImGui::GetTextLineHeight();
    float blockWidth = 0;
    for (Line& l : lines) {
        for (const TextRun& r : l.runs)
            l.width += ImGui::CalcTextSize(r.text.c_str()).x;
        blockWidth = std::max(blockWidth, l.width);
    }
    const Vector2 size(blockWidth, lineHeight * static_cast<float>(lines.size()));
    // The anchor's offset is y up; the screen's y runs down.
    const Vector2 centre = UI::centerFromAnchor(c.anchor, size);
    // Top left corner of the block. With a size of 100 by 40, a position of (200, 300) and an
    // anchor offset of (50, -20), the pen starts at (200, 300).
    ImVec2 pen(c.position.x + centre.x - size.x * 0.5f, c.position.y - centre.y - size.y * 0.5f);
    for (const Line& l : lines) {
        float x = pen.x;
        for (const TextRun& r : l.runs) {
            list->AddText(ImVec2(x, pen.y), toImColor(r.color), r.text.c_str());
            x += ImGui::CalcTextSize(r.text.c_str()).x;
        }
        pen.y += lineHeight;
    }
}

} // namespace

GlGui::~GlGui() {
    // _ready is set at the very end of init(), so past this point all the objects below exist.
    if (!_ready) return;
    glDeleteBuffers(1, &_vbo);
    glDeleteBuffers(1, &_ibo);
    glDeleteVertexArrays(1, &_vao);
    glDeleteTextures(1, &_fontTexture);
    ImGui::DestroyContext();
}

bool GlGui::init(const std::string& fontPath, std::string& error) {
    // Built first, so a shader error returns before there is a context or a GL object to release.
    if (!_program.build("gui", kVertex, kFragment, error)) return false;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing of the overlay is kept between runs
    io.LogFilename = nullptr;
    // The error_code overload does not throw; a path that cannot be examined counts as absent and
    // gets the default font.
    std::error_code ec;
    if (std::filesystem::exists(fontPath, ec))
        io.Fonts->AddFontFromFileTTF(fontPath.c_str(), kFontPixels);
    else
        io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // This call builds the atlas, so the fonts have to be added before it. The pixels stay owned
    // by the atlas.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    glGenTextures(1, &_fontTexture);
    glBindTexture(GL_TEXTURE_2D, _fontTexture);
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps; without this
    // line the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(_fontTexture)));

    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    // The vertex array records the index buffer binding and the attribute layout, so it is bound
    // before them.
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    setPositionUvColorLayout(2, sizeof(ImDrawVert), offsetof(ImDrawVert, pos), offsetof(ImDrawVert, uv),
                             offsetof(ImDrawVert, col));
    glBindVertexArray(0);
    _ready = true;
    return true;
}

void GlGui::draw(int width, int height, float deltaSeconds, const std::string& overlay,
                 const std::function<unsigned(const Sprite*)>& textureOf) {
    if (!_ready) return;
    std::vector<GUI::Command>& commands = GUI::frameCommands();
    if (commands.empty() && overlay.empty()) return;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // ImGui requires a positive time step, so a frame of zero length is passed as 0.0001 s.
    io.DeltaTime = std::max(deltaSeconds, 1e-4f);
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    for (const GUI::Command& c : commands) {
        ImVec2 p(c.position.x, c.position.y);
        ImVec2 q(p.x + c.size.x, p.y + c.size.y);
        switch (c.kind) {
        case GUI::Command::Kind::Rect:
            list->AddRectFilled(p, q, toImColor(c.color));
            break;
        case GUI::Command::Kind::Texture:
            // The name is 0 for a missing sprite, a missing callback or a sprite without a
            // texture; the command then becomes a rectangle in its tint.
            if (unsigned tex = c.texture && textureOf ? textureOf(c.texture) : 0)
                list->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex)), p, q,
                               ImVec2(0, 0), ImVec2(1, 1), toImColor(c.color));
            else
                list->AddRectFilled(p, q, toImColor(c.color));
            break;
        case GUI::Command::Kind::Label:
            drawLabel(list, c);
            break;
        }
    }
    // This is the shared queue itself, not a copy: emptying it keeps these commands from being
    // drawn again next frame.
    commands.clear();
    if (!overlay.empty()) {
        ImVec2 size = ImGui::CalcTextSize(overlay.c_str());
        // The box leaves 4 pixels beside the text and 3 above and below: the text starts at (8, 7)
        // and the box at (4, 4).
        list->AddRectFilled(ImVec2(4, 4), ImVec2(size.x + 12, size.y + 10), IM_COL32(0, 0, 0, 140), 3.0f);
        list->AddText(ImVec2(8, 7), IM_COL32(255, 255, 120, 255), overlay.c_str());
    }
    ImGui::Render();
    render(width, height);
}

void GlGui::render(int width, int height) {
    ImDrawData* data = ImGui::GetDrawData();
    if (!data || data->CmdListsCount == 0) return;
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage accumulates in the target: 0.5 over 0.5 gives 0.5
    // + 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Without depth test and culling the quads land over the scene in list order, whatever their
    // winding. Only the scissor test is switched off again at the end; the blend, depth and cull
    // state stays as set here for whatever draws next.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    _program.use();
    glUniform2f(_program.uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(_program.uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* cl = data->CmdLists[n];
        // Each list replaces the contents of both buffers, so its draw calls have to be issued
        // before the next list is uploaded.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cl->VtxBuffer.Size * sizeof(ImDrawVert)),
                     cl->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cl->IdxBuffer.Size * sizeof(ImDrawIdx)),
                     cl->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : cl->CmdBuffer) {
            if (cmd.UserCallback) continue;
            ImVec4 clip = cmd.ClipRect;
            // An empty clip rectangle shows nothing, and glScissor rejects a negative size.
            if (clip.z <= clip.x || clip.w <= clip.y) continue;
            // ImGui measures from the top and GL from the bottom: at height 600 a clip from y 100
            // to 150 becomes a scissor at y 450, 50 high.
            glScissor(static_cast<int>(clip.x), static_cast<int>(height - clip.w),
                      static_cast<int>(clip.z - clip.x), static_cast<int>(clip.w - clip.y));
            glBindTexture(GL_TEXTURE_2D,
                          static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID())));
            // IdxOffset counts indices while GL wants a byte offset. The index type follows how
            // ImGui was configured at build time.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
            GlCounters::frame().add(cmd.ElemCount / 3);
        }
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace iw
