/*
 * Keeps GL vertex buffers for meshes so that each is uploaded once and then reused. Library meshes
 * are keyed by address and stay until the cache is destroyed. Islands are keyed by the collider's
 * instance id, rebuilt by terrain() when their inputs differ, and freed by dropUnusedTerrains()
 * when nobody asked for them since its previous call. A current GL context is needed throughout,
 * the destructor included.
 */
#include "backends/gl/GlMeshCache.h"

#include <cstdint>
#include <cstring>

#include <epoxy/gl.h>

#include "platform/physics.h"

namespace iw {

GlMeshCache::~GlMeshCache() {
    for (auto& [k, m] : _meshes)
        free(m);
    for (auto& [k, t] : _terrains)
        free(t.mesh);
}

// Leaves the vertex array bound, so that uploadShared() can attach its index buffer to it; both
// callers unbind it themselves. Colour bytes are normalised, so 255 reaches the shader as 1.0.
void GlMeshCache::describeVertices(unsigned vao, unsigned vbo, const std::vector<MeshData::Vertex>& vertices) {
    using V = MeshData::Vertex;
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(V)), vertices.data(),
                 GL_STATIC_DRAW);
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
}

GlMeshCache::GpuMesh GlMeshCache::upload(const MeshData& mesh) {
    GpuMesh g;
    g.vertexCount = static_cast<int>(mesh.vertices.size());
    g.center = mesh.center();
    g.radius = mesh.radius();
    // An empty mesh gets no GL objects: its vao stays 0, which marks it as having nothing to draw.
    if (g.vertexCount == 0) return g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    describeVertices(g.vao, g.vbo, mesh.vertices);
    glBindVertexArray(0);
    return g;
}

// Welds a triangle list by position. The first two corners of a triangle reuse any vertex at the
// same place, whatever its normal or colour. The third is always a new vertex, because flat
// shading reads the triangle's normal and colour from its last corner.
GlMeshCache::GpuMesh GlMeshCache::uploadShared(const MeshData& mesh) {
    GpuMesh g;
    g.center = mesh.center();
    g.radius = mesh.radius();
    if (mesh.vertices.empty()) return g;
    struct PositionHash {
        std::size_t operator()(const Vector3& p) const {
            const float xyz[3] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f}; // -0 as +0, as == has it
            std::uint32_t bits[3];
            std::memcpy(bits, xyz, sizeof bits);
            return (bits[0] * 73856093u) ^ (bits[1] * 19349663u) ^ (bits[2] * 83492791u);
        }
    };
    std::unordered_map<Vector3, std::uint32_t, PositionHash> byPosition;
    std::vector<MeshData::Vertex> vertices;
    std::vector<std::uint32_t> indices;
    vertices.reserve(mesh.vertices.size() / 2);
    indices.reserve(mesh.vertices.size());
    auto add = [&](const MeshData::Vertex& v) {
        vertices.push_back(v);
        return static_cast<std::uint32_t>(vertices.size() - 1);
    };
    // Steps by whole triangles; one or two vertices left over at the end are ignored.
    for (std::size_t t = 0; t + 2 < mesh.vertices.size(); t += 3) {
        for (std::size_t k = 0; k < 2; ++k) {
            const MeshData::Vertex& v = mesh.vertices[t + k];
            // A single lookup both finds and inserts; the 0 is a placeholder, replaced at once
            // when the position is new.
            auto [it, fresh] = byPosition.try_emplace(v.position, 0);
            if (fresh) it->second = add(v);
            indices.push_back(it->second);
        }
        const std::uint32_t last = add(mesh.vertices[t + 2]);
        // Lets later triangles share this corner, unless the position already has a vertex.
        // Triangles A B C and A C D give indices 0 1 2 and 0 2 3: four vertices instead of six.
        byPosition.try_emplace(mesh.vertices[t + 2].position, last);
        indices.push_back(last);
    }
    g.vertexCount = static_cast<int>(vertices.size());
    g.indexCount = static_cast<int>(indices.size());
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    describeVertices(g.vao, g.vbo, vertices);
    // The vertex array is still bound from describeVertices() and records this binding; unbinding
    // it earlier would leave it without indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    return g;
}

void GlMeshCache::free(GpuMesh& m) {
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    // Zeroing the names makes a second call do nothing and lets terrain() see the entry as not
    // built.
    m = GpuMesh{};
}

// The address is the whole key, so a mesh has to stay alive and unchanged while the cache is in
// use. The returned reference survives later insertions, as unordered_map does not move its
// elements.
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
    // Creates an empty entry for a new island; its vao of 0 fails the test below and forces a
    // build.
    TerrainEntry& e = _terrains[collider.getInstanceID()];
    // Set before the comparison, so that a cache hit also keeps the island through the next sweep.
    e.used = true;
    if (e.mesh.vao && e.data == h.data() && e.size == h.size() && e.checksum == checksum &&
        e.cellsPerSide == cellsPerSide && e.dropBelow == dropBelow)
        return &e.mesh;
    free(e.mesh);
    MeshData data = MeshLibrary::terrain(collider.width(), collider.depth(), collider.spacing(), h,
                                         cellsPerSide, dropBelow);
    e.mesh = uploadShared(data);
    e.data = h.data();
    e.size = h.size();
    e.checksum = checksum;
    e.cellsPerSide = cellsPerSide;
    e.dropBelow = dropBelow;
    // Null when dropBelow left no cells to draw.
    return e.mesh.vao ? &e.mesh : nullptr;
}

// Survivors lose their mark and have to be requested through terrain() again before the next call.
// Pointers that terrain() returned for the freed islands become invalid here.
void GlMeshCache::dropUnusedTerrains() {
    for (auto it = _terrains.begin(); it != _terrains.end();) {
        if (!it->second.used) {
            // GpuMesh has no destructor, so its GL objects are deleted before the entry goes.
            free(it->second.mesh);
            it = _terrains.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

} // namespace iw
