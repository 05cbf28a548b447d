#pragma once
// The web build's stand-in for libepoxy: WebGL 2 is OpenGL ES 3.0, whose functions the browser
// provides directly. Only the few epoxy calls the renderer makes are given here.
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <string.h>

// A page's context is never desktop GL.
static inline int epoxy_is_desktop_gl(void) { return 0; }

static inline int epoxy_has_gl_extension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* e = (const char*)glGetStringi(GL_EXTENSIONS, (GLuint)i);
        if (e && strcmp(e, name) == 0) return 1;
    }
    return 0;
}

#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D // desktop GL only; never used when the context is ES
#endif
