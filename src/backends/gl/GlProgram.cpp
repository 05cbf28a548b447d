/*
 * Builds GLSL programs and mipmapped textures, and describes one shared vertex layout, for
 * whichever GL flavour the current context has. Building a program puts the version header before
 * both sources, compiles them, links them, and passes the driver's log back as text when a step
 * fails. Uniform locations are then looked up by name and remembered per program. Both texture
 * creators go through one upload helper, which leaves the new texture bound.
 */
#include "backends/gl/GlProgram.h"

#include <epoxy/gl.h>

namespace iw {

// The version directive must come before everything else in a shader, so callers' sources start
// after it, with their own #define lines first.
const std::string& glslHeader() {
    static const std::string desktop = "#version 330 core\n";
    static const std::string es = "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n";
    return epoxy_is_desktop_gl() ? desktop : es;
}

namespace {

// Returns 0 on failure with the stage and log in `error`; build() then puts the program's name in
// front.
unsigned compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(kind);
    std::string full = glslHeader() + source;
    const char* text = full.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

GlProgram::~GlProgram() {
    if (_id) glDeleteProgram(_id);
}

bool GlProgram::build(const char* name, const std::string& vertex, const std::string& fragment,
                      std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) {
        error = std::string(name) + " " + error;
        return false;
    }
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        error = std::string(name) + " " + error;
        return false;
    }
    _id = glCreateProgram();
    glAttachShader(_id, vs);
    glAttachShader(_id, fs);
    glLinkProgram(_id);
    // A shader still attached to a program is only marked for deletion here; GL frees it together
    // with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(_id, sizeof log, nullptr, log);
        error = std::string(name) + " does not link: " + log;
        glDeleteProgram(_id);
        _id = 0;
        return false;
    }
    return true;
}

void GlProgram::use() const { glUseProgram(_id); }

// A location of −1 is remembered too, and glUniform calls ignore it, so callers may set uniforms
// that a variant lacks.
int GlProgram::uniform(const char* name) {
    auto it = _uniforms.find(name);
    if (it != _uniforms.end()) return it->second;
    int loc = glGetUniformLocation(_id, name);
    _uniforms.emplace(name, loc);
    return loc;
}

void setPositionUvColorLayout(int positionComponents, int stride, std::size_t positionOffset, std::size_t uvOffset,
                              std::size_t colorOffset) {
    // With a buffer bound to GL_ARRAY_BUFFER, GL reads this pointer argument as a byte offset into
    // it.
    auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, positionComponents, GL_FLOAT, GL_FALSE, stride, at(positionOffset));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(uvOffset));
    glEnableVertexAttribArray(2);
    // Normalised: a byte of 255 reaches the shader as 1.0, and 51 as 0.2.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(colorOffset));
}

namespace {

unsigned createMipmappedTexture(GLint internalFormat, GLenum format, int width, int height,
                                const unsigned char* pixels) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Rows are tightly packed: at the default alignment of 4, a one-channel row 5 pixels wide
    // would be read as 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

} // namespace

unsigned createCoverageTexture(int width, int height, const unsigned char* coverage) {
    return createMipmappedTexture(GL_R8, GL_RED, width, height, coverage);
}

unsigned createRgbaTexture(int width, int height, const unsigned char* rgba, float anisotropy) {
    const unsigned t = createMipmappedTexture(GL_RGBA8, GL_RGBA, width, height, rgba);
    // Applies to the texture the helper left bound.
    if (anisotropy > 1 && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    return t;
}

} // namespace iw
