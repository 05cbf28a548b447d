#pragma once
// Geometry for the renderer, made by code from content recipes (content/meshes/<name>.json) and
// from heightfields. Engine-internal: the windowed renderer uploads it, tests inspect it.
//
// A recipe: {"parts": [part…]}. Every part has a "shape", an optional "position" [x, y, z],
// "rotation" (Euler degrees), "scale" [x, y, z], "color" ([r, g, b] in 0..1 or "#rrggbb") and
// "mirrorX" (true: also placed mirrored across x = 0). Shapes and their own fields:
//   box       "size" [x, y, z]
//   wedge     "size" [x, y, z]; a box whose top narrows to a ridge along z ("ridge" 0..1 of the width)
//   cylinder  "radius", "radiusTop" (default radius; 0 makes a cone), "height", "segments" (8);
//             along local y, centred on its position
//   sphere    "radius", "segments" (8)
//   spindle   a body of revolution along z (submarine and torpedo bodies): "length", "radius",
//             "bow" and "stern" (fractions of the length that round off), "segments" (10)
//   hull      a ship's hull along z with the waterline at y = 0: "length", "beam", "draft",
//             "freeboard" (deck height amidships), "bowFreeboard", "bowLength" and "sternBeam"
//             (fractions), "color" (topsides), "bottomColor" (below the waterline), "deckColor",
//             "stations" (12)
//   recipe    "mesh": another recipe's name, placed by the part's transform (turrets, masts)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace iw {

/// Flat-shaded triangles: every three vertices make one, with the face's normal.
struct MeshData {
    struct Vertex {
        Vector3 position{0, 0, 0};
        Vector3 normal{0, 1, 0};
        Vector2 uv{0, 0};
        std::uint32_t color = 0xffffffffu; // RGBA8, red in the lowest byte
    };
    std::vector<Vertex> vertices;
    Vector3 boundsMin{0, 0, 0};
    Vector3 boundsMax{0, 0, 0};

    int triangleCount() const { return static_cast<int>(vertices.size() / 3); }
    Vector3 center() const { return (boundsMin + boundsMax) * 0.5f; }
    float radius() const { return glm::length(boundsMax - boundsMin) * 0.5f; }
    /// Recomputes the bounds from the vertices.
    void computeBounds();
};

/// Packs a colour as RGBA8 (red in the lowest byte).
std::uint32_t packColor(const Color& c);

class MeshLibrary {
public:
    /// The mesh of this name: a built-in shape ("cube" 1 × 1 × 1, "sphere" of diameter 1,
    /// "cylinder" of radius 0.5 and height 2 along y, "quad" 1 × 1 facing −z, "plane" 10 × 10 facing
    /// up) or the recipe content/meshes/<name>.json. Built on first use and kept; a missing or
    /// broken recipe is logged once and gives null (the renderer then draws a cube).
    static const MeshData* get(const std::string& name);
    /// Forgets every built mesh (content changed; tests).
    static void clear();
    /// A heightfield as flat-shaded triangles coloured by height (beach, grass, rock, snow), in the
    /// collider's local space. At most `maxCellsPerSide` cells are kept along each side (samples are
    /// skipped evenly); cells wholly below `dropBelow` (hidden under the sea) are left out.
    static MeshData terrain(int width, int depth, float spacing, const std::vector<float>& heights,
                            int maxCellsPerSide, float dropBelow);
};

} // namespace iw
