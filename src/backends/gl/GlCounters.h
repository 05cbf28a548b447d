#pragma once
// Draw calls and triangles of the frame being drawn (copied into RenderStats at its end).

namespace iw {

struct GlCounters {
    long drawCalls = 0;
    long triangles = 0;
    void add(long tris) {
        ++drawCalls;
        triangles += tris;
    }
    /// The counters of the frame in progress.
    static GlCounters& frame() {
        static GlCounters c;
        return c;
    }
};

} // namespace iw
