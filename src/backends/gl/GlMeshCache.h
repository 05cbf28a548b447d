#pragma once
// Vertex buffers of the meshes drawn so far: recipe meshes by their data, islands by collider.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/MeshLibrary.h"

namespace iw {

class TerrainCollider;

class GlMeshCache {
public:
    struct GpuMesh {
        unsigned vao = 0;
        unsigned vbo = 0;
        unsigned ibo = 0;
        int vertexCount = 0;
        // Indexed (islands): corners shared between triangles, each triangle's own normal and
        // colour in its last vertex, for programs that take them from there (flat).
        int indexCount = 0;
        Vector3 center{0, 0, 0};
        float radius = 0;
    };

    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    /// The buffers of a library mesh, uploaded on first use.
    const GpuMesh& get(const MeshData& mesh);
    /// The buffers of an island with at most `cellsPerSide` cells a side and without the cells
    /// wholly below `dropBelow`, rebuilt when its heightfield or either changes; null for an empty one.
    const GpuMesh* terrain(const TerrainCollider& collider, int cellsPerSide, float dropBelow);
    /// Frees the islands not drawn since the last call.
    void dropUnusedTerrains();

private:
    struct TerrainEntry {
        GpuMesh mesh;
        const float* data = nullptr;
        std::size_t size = 0;
        float checksum = 0;
        int cellsPerSide = 0;
        float dropBelow = 0;
        bool used = false;
    };
    static GpuMesh upload(const MeshData& mesh);
    /// A flat-shaded mesh as shared corners: one vertex of its own per triangle (the last) and the
    /// others shared by position, about a third of the vertices to work out.
    static GpuMesh uploadShared(const MeshData& mesh);
    static void describeVertices(unsigned vao, unsigned vbo, const std::vector<MeshData::Vertex>& vertices);
    static void free(GpuMesh& m);
    std::unordered_map<const MeshData*, GpuMesh> _meshes;
    std::unordered_map<int, TerrainEntry> _terrains;
};

} // namespace iw
