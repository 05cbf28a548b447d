#include "backends/gl/GlMeshCache.h"

#include <epoxy/gl.h>

#include "platform/physics.h"

namespace iw {

GlMeshCache::~GlMeshCache() {
    for (auto& [k, m] : _meshes)
        free(m);
    for (auto& [k, t] : _terrains)
        free(t.mesh);
}

GlMeshCache::GpuMesh GlMeshCache::upload(const MeshData& mesh) {
    GpuMesh g;
    g.vertexCount = static_cast<int>(mesh.vertices.size());
    g.center = mesh.center();
    g.radius = mesh.radius();
    if (g.vertexCount == 0) return g;
    using V = MeshData::Vertex;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(V)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, color)));
    glBindVertexArray(0);
    return g;
}

void GlMeshCache::free(GpuMesh& m) {
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    m = GpuMesh{};
}

const GlMeshCache::GpuMesh& GlMeshCache::get(const MeshData& mesh) {
    auto it = _meshes.find(&mesh);
    if (it == _meshes.end()) it = _meshes.emplace(&mesh, upload(mesh)).first;
    return it->second;
}

const GlMeshCache::GpuMesh* GlMeshCache::terrain(const TerrainCollider& collider, int cellsPerSide,
                                                 float dropBelow) {
    const std::vector<float>& h = collider.heights();
    if (h.empty()) return nullptr;
    // Cheap change detection: the storage, its size and a few samples.
    float checksum = h.front() + h.back() * 3 + h[h.size() / 2] * 7 + collider.spacing() * 11;
    TerrainEntry& e = _terrains[collider.getInstanceID()];
    e.used = true;
    if (e.mesh.vao && e.data == h.data() && e.size == h.size() && e.checksum == checksum &&
        e.cellsPerSide == cellsPerSide && e.dropBelow == dropBelow)
        return &e.mesh;
    free(e.mesh);
    MeshData data = MeshLibrary::terrain(collider.width(), collider.depth(), collider.spacing(), h,
                                         cellsPerSide, dropBelow);
    e.mesh = upload(data);
    e.data = h.data();
    e.size = h.size();
    e.checksum = checksum;
    e.cellsPerSide = cellsPerSide;
    e.dropBelow = dropBelow;
    return e.mesh.vao ? &e.mesh : nullptr;
}

void GlMeshCache::dropUnusedTerrains() {
    for (auto it = _terrains.begin(); it != _terrains.end();) {
        if (!it->second.used) {
            free(it->second.mesh);
            it = _terrains.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

} // namespace iw
