// Meshes from recipes: boxes, cylinders, spheres, bodies of revolution and ship hulls, built as
// low-poly flat-shaded triangles.
#include "engine/render/MeshLibrary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <set>

#include "engine/Content.h"
#include "platform/resources.h"

using nlohmann::json;

namespace iw {

// Red goes into the lowest byte and alpha into the highest. Channels are clamped to 0..1 and
// rounded: {0.6, 0.62, 0.65, 1} becomes 153, 158, 166, 255, packed as 0xFFA69E99.
std::uint32_t packColor(const Color& c) {
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(Mathf::clamp01(v) * 255.0f)); };
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

// Call again after the vertices change; an empty mesh gets a zero box at the origin.
void MeshData::computeBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = Vector3(0);
        return;
    }
    boundsMin = boundsMax = vertices.front().position;
    for (const Vertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

namespace {

// Compared with the squared length of the edge cross product, which is (2 × area)², so triangles
// smaller than about 5e-6 in area are dropped.
constexpr float kDegenerateArea = 1e-10f;
// Ends recipes that include themselves: the outermost is depth 0, and four more levels may nest
// below it.
constexpr int kMaxRecipeDepth = 4;
// Exponent of the bow's narrowing. Halfway along the bow 0.5^1.8 = 0.29, so the hull still has 71%
// of its half-width there.
constexpr float kBowFullness = 1.8f;

/// Collects triangles; every face's normal is turned away from a point inside the shape.
class MeshBuilder {
public:
    // Keeps a reference, so the mesh must outlive the builder.
    explicit MeshBuilder(MeshData& out) : _out(out) {}

    // Applies to triangles added from now on; those already emitted stay as they are.
    void setTransform(const Matrix4& m) { _matrix = m; }
    const Matrix4& transform() const { return _matrix; }

    // Corners and the inside point go through the same matrix before the facing is decided, so
    // mirrored and unevenly scaled parts still face outwards. The inside point must lie behind the
    // face, though it need not be the shape's centre.
    void triangle(Vector3 a, Vector3 b, Vector3 c, std::uint32_t color, const Vector3& inside,
                  Vector2 ua = {0, 0}, Vector2 ub = {0, 0}, Vector2 uc = {0, 0}) {
        a = point(a);
        b = point(b);
        c = point(c);
        Vector3 in = point(inside);
        Vector3 n = glm::cross(b - a, c - a);
        float area = glm::dot(n, n);
        // Shapes rely on this: quads that collapse at a pole, a ridge or the stem lose their empty
        // triangle here, before normalize() would divide by a length near zero.
        if (area < kDegenerateArea) return;
        n = glm::normalize(n);
        // A negative dot product means the normal points towards the inside. Flipping it also
        // swaps two corners, with their texture coordinates, so that winding and normal keep
        // agreeing.
        if (glm::dot(n, (a + b + c) / 3.0f - in) < 0) {
            n = -n;
            std::swap(b, c);
            std::swap(ub, uc);
        }
        // Each triangle gets three vertices of its own carrying the face normal; sharing them
        // between faces would lose the flat shading.
        _out.vertices.push_back({a, n, ua, color});
        _out.vertices.push_back({b, n, ub, color});
        _out.vertices.push_back({c, n, uc, color});
    }
    // Corners go round the outline, and the split runs from a to c. Each half finds its own
    // facing, so the four points need not lie in one plane.
    void quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, std::uint32_t color,
              const Vector3& inside) {
        triangle(a, b, c, color, inside);
        triangle(a, c, d, color, inside);
    }

private:
    Vector3 point(const Vector3& p) const { return Vector3(_matrix * Vector4(p, 1.0f)); }
    MeshData& _out;
    Matrix4 _matrix{1.0f};
};

// ----- Shapes (all in part-local space) -----------------------------------------------------

void box(MeshBuilder& b, const Vector3& size, std::uint32_t color, float ridge = 1.0f) {
    Vector3 h = size * 0.5f;
    // A ridge of 1 gives a plain box. At 0 the top shrinks to a line along z, like a roof, and
    // triangle() drops the empty top face.
    float top = h.x * ridge; // half width of the top face
    // 0..3 are the corners at −z and 4..7 those at +z, both in the order bottom left, bottom
    // right, top right, top left, so p[i] and p[i + 4] share an edge along z.
    Vector3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                    {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    p[2].x = p[6].x = top;
    p[3].x = p[7].x = -top;
    // Below the middle, where a wedge is wider: with a ridge of 0 the half-width at this height is
    // still 62.5% of the base.
    const Vector3 inside(0, -h.y * 0.25f, 0);
    b.quad(p[0], p[1], p[2], p[3], color, inside); // back
    b.quad(p[4], p[5], p[6], p[7], color, inside); // front
    b.quad(p[0], p[4], p[7], p[3], color, inside); // left
    b.quad(p[1], p[5], p[6], p[2], color, inside); // right
    b.quad(p[3], p[2], p[6], p[7], color, inside); // top
    b.quad(p[0], p[1], p[5], p[4], color, inside); // bottom
}

void cylinder(MeshBuilder& b, float radius, float radiusTop, float height, int segments,
              std::uint32_t color) {
    // Fewer than three sides enclose nothing, so a count of 0 from a recipe becomes a triangular
    // prism.
    segments = std::max(3, segments);
    float y0 = -height * 0.5f, y1 = height * 0.5f;
    const Vector3 inside(0, 0, 0);
    for (int i = 0; i < segments; ++i) {
        // Both angles come from the index rather than from a running sum, so neighbouring sides
        // meet without drift.
        float a0 = 2 * Mathf::PI * i / segments, a1 = 2 * Mathf::PI * (i + 1) / segments;
        Vector3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
        Vector3 b0 = d0 * radius + Vector3(0, y0, 0), b1 = d1 * radius + Vector3(0, y0, 0);
        Vector3 t0 = d0 * radiusTop + Vector3(0, y1, 0), t1 = d1 * radiusTop + Vector3(0, y1, 0);
        b.quad(b0, b1, t1, t0, color, inside);
        b.triangle(Vector3(0, y0, 0), b0, b1, color, inside);
        // A cone (radiusTop 0) has no top cap; its side quads already meet at the tip.
        if (radiusTop > 0) b.triangle(Vector3(0, y1, 0), t0, t1, color, inside);
    }
}

/// A body of revolution along z: radius(z) for z in [−length/2, length/2].
template <class Profile>
void revolve(MeshBuilder& b, float length, int stations, int segments, Profile radiusAt,
             std::uint32_t color) {
    // No end caps are added: an end is closed only where radiusAt gives 0.
    segments = std::max(3, segments);
    stations = std::max(2, stations);
    for (int s = 0; s < stations; ++s) {
        float z0 = -length * 0.5f + length * s / stations, z1 = -length * 0.5f + length * (s + 1) / stations;
        float r0 = radiusAt(z0), r1 = radiusAt(z1);
        // Each slice is judged from its own middle on the axis, so a profile that widens and
        // narrows along z still gets outward faces.
        Vector3 inside(0, 0, (z0 + z1) * 0.5f);
        for (int i = 0; i < segments; ++i) {
            float a0 = 2 * Mathf::PI * i / segments, a1 = 2 * Mathf::PI * (i + 1) / segments;
            Vector3 d0(std::cos(a0), std::sin(a0), 0), d1(std::cos(a1), std::sin(a1), 0);
            b.quad(d0 * r0 + Vector3(0, 0, z0), d1 * r0 + Vector3(0, 0, z0), d1 * r1 + Vector3(0, 0, z1),
                   d0 * r1 + Vector3(0, 0, z1), color, inside);
        }
    }
}

void sphere(MeshBuilder& b, float radius, int segments, std::uint32_t color) {
    // Bands of latitude from pole to pole: 12 segments give 7 bands. Unlike cylinder(), the
    // segment count is not raised, so 0 makes no triangles.
    int rings = std::max(3, segments / 2 + 1);
    for (int r = 0; r < rings; ++r) {
        float p0 = Mathf::PI * r / rings - Mathf::PI / 2, p1 = Mathf::PI * (r + 1) / rings - Mathf::PI / 2;
        for (int i = 0; i < segments; ++i) {
            float a0 = 2 * Mathf::PI * i / segments, a1 = 2 * Mathf::PI * (i + 1) / segments;
            auto at = [&](float p, float a) {
                return Vector3(std::cos(p) * std::sin(a), std::sin(p), std::cos(p) * std::cos(a)) * radius;
            };
            // In the first and last band one edge shrinks to the pole, and only one triangle of
            // the quad survives.
            b.quad(at(p0, a0), at(p0, a1), at(p1, a1), at(p1, a0), color, Vector3(0));
        }
    }
}

void spindle(MeshBuilder& b, float length, float radius, float bow, float stern, int segments,
             std::uint32_t color) {
    float half = length * 0.5f;
    // bow and stern are fractions of the length: 0.15 of 10 is a bow of 1.5, starting at z = 3.5.
    // The small minimum keeps the divisions below defined when a fraction is 0.
    float bowLen = std::max(1e-3f, bow * length), sternLen = std::max(1e-3f, stern * length);
    auto radiusAt = [&](float z) {
        if (z > half - bowLen) { // rounded bow
            // t runs from 0 at the start of the bow to 1 at the tip, tracing a quarter ellipse
            // that closes to radius 0. The max() absorbs a slightly negative value from rounding.
            float t = (z - (half - bowLen)) / bowLen;
            return radius * std::sqrt(std::max(0.0f, 1 - t * t));
        }
        if (z < -half + sternLen) { // tapered stern
            // t runs from 0 where the taper starts to 1 at the stern end, where 15% of the radius
            // is left.
            float t = ((-half + sternLen) - z) / sternLen;
            return radius * (1 - 0.85f * t * t);
        }
        return radius;
    };
    revolve(b, length, 14, segments, radiusAt, color);
}

struct HullShape {
    float length = 40, beam = 6, draft = 2, freeboard = 2.5f, bowFreeboard = 3.5f;
    // Both are fractions: bowLength of the hull's length, sternBeam of its beam.
    float bowLength = 0.3f, sternBeam = 0.75f;
    int stations = 12;
    // No defaults: whoever fills a HullShape must set all three, as readHull() does.
    std::uint32_t color, bottomColor, deckColor;
};

void hull(MeshBuilder& b, const HullShape& h) {
    // Half-width profile of a cross-section from the deck edge down to the keel, as (width
    // fraction, height fraction of the draft below the waterline; the deck point is special).
    struct ProfilePoint {
        float width;
        float depth; // 0 waterline, 1 keel
    };
    // Half of a section only; section() mirrors it to the port side. y = 0 is the waterline.
    constexpr ProfilePoint kProfile[] = {{0.97f, 0.0f}, {0.82f, 0.55f}, {0.4f, 0.95f}, {0.0f, 1.0f}};
    const float half = h.length * 0.5f;
    // With the default length of 40, half is 20, the bow starts at z = 8 and the stern's narrowing
    // ends at z = −12.8.
    const float bowStart = half - h.bowLength * h.length;
    const float sternEnd = -half + 0.18f * h.length;
    // Half the beam at z: it grows from sternBeam at the transom to full width, stays there
    // amidships and falls to 0 at the stem, which is why the bow needs no closing face.
    auto widthAt = [&](float z) {
        if (z > bowStart) {
            float t = (z - bowStart) / (half - bowStart);
            return h.beam * 0.5f * (1 - std::pow(t, kBowFullness)); // a fine entry ending in a sharp stem
        }
        if (z < sternEnd)
            return h.beam * 0.5f * Mathf::lerp(h.sternBeam, 1.0f, (z + half) / (sternEnd + half));
        return h.beam * 0.5f;
    };
    // The deck is level up to z = −0.2 × half, then rises with the square of t. With the defaults,
    // z = 8 gives t = 0.5 and a height of 2.5 + 0.25 × 1 = 2.75.
    auto deckAt = [&](float z) {
        float t = Mathf::clamp01((z + half * 0.2f) / (half * 1.2f));
        return Mathf::lerp(h.freeboard, h.bowFreeboard, t * t);
    };
    auto draftAt = [&](float z) {
        if (z <= bowStart) return h.draft;
        // At the stem t is 1 and 30% of the draft remains.
        float t = (z - bowStart) / (half - bowStart);
        return h.draft * (1 - 0.7f * t * t); // the forefoot rises towards the stem
    };
    // One cross-section: points from the starboard deck edge round the keel to the port deck edge.
    auto section = [&](float z) {
        // Nine points whatever z is, always in the same order, because neighbouring sections are
        // joined index by index.
        float w = widthAt(z), d = draftAt(z), top = deckAt(z);
        std::vector<Vector3> pts;
        pts.emplace_back(w, top, z);
        for (const ProfilePoint& p : kProfile)
            pts.emplace_back(w * p.width, -d * p.depth, z);
        // Starts one before the last entry so that the keel point, already added above, is not
        // doubled.
        for (int i = static_cast<int>(std::size(kProfile)) - 2; i >= 0; --i)
            pts.emplace_back(-w * kProfile[i].width, -d * kProfile[i].depth, z);
        pts.emplace_back(-w, top, z);
        return pts;
    };
    const int n = std::max(4, h.stations);
    std::vector<float> zs;
    for (int i = 0; i <= n; ++i) {
        // Stations crowd towards the bow, where the shape changes fastest.
        float t = static_cast<float>(i) / n;
        // The distance from the bow is 0.6(1 − t) + 0.4(1 − t)² of the length. For 12 stations on
        // a length of 40, the first gap at the stern is about 4.6 and the last at the bow about
        // 2.1.
        zs.push_back(-half + h.length * (1 - (1 - t) * (1 - t) * 0.4f - (1 - t) * 0.6f));
    }
    std::vector<std::vector<Vector3>> sections;
    for (float z : zs)
        sections.push_back(section(z));
    const std::size_t count = sections.front().size();
    // Indices 1 and 7 of the nine points lie on the waterline. The strips before the first and
    // from the second on are topsides; those between are bottom.
    const std::size_t waterlineStarboard = 1, waterlinePort = count - 2;
    for (std::size_t s = 0; s + 1 < sections.size(); ++s) {
        const auto& a = sections[s];
        const auto& c = sections[s + 1];
        float zMid = (zs[s] + zs[s + 1]) * 0.5f;
        // Halfway between deck and keel on the centre line, taken anew for each slice because both
        // heights change along the hull.
        Vector3 inside(0, (deckAt(zMid) - draftAt(zMid)) * 0.5f, zMid);
        for (std::size_t i = 0; i + 1 < count; ++i) {
            bool topside = i < waterlineStarboard || i >= waterlinePort;
            b.quad(a[i], a[i + 1], c[i + 1], c[i], topside ? h.color : h.bottomColor, inside);
        }
        // Deck.
        b.quad(a.front(), a.back(), c.back(), c.front(), h.deckColor, Vector3(0, deckAt(zMid) - 1, zMid));
    }
    // Transom: a fan over the stern section.
    const auto& stern = sections.front();
    Vector3 centre(0, (deckAt(zs.front()) - draftAt(zs.front())) * 0.5f, zs.front());
    // One unit towards the bow, so the fan faces aft.
    Vector3 inside = centre + Vector3(0, 0, 1);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        bool topside = i < waterlineStarboard || i >= waterlinePort;
        b.triangle(centre, stern[i], stern[i + 1], topside ? h.color : h.bottomColor, inside);
    }
    // The loop covers the outline from deck edge to deck edge round the keel; this triangle closes
    // it along the deck.
    b.triangle(centre, stern.back(), stern.front(), h.color, inside);
}

// ----- Recipes ------------------------------------------------------------------------------

bool readColor(const json& node, Color& out) {
    // Components are taken as given, without clamping; packColor() does that later. Alpha is 1
    // when left out.
    if (node.is_array() && (node.size() == 3 || node.size() == 4)) {
        for (const auto& v : node)
            if (!v.is_number()) return false;
        out = Color(node[0].get<float>(), node[1].get<float>(), node[2].get<float>(),
                    node.size() == 4 ? node[3].get<float>() : 1.0f);
        return true;
    }
    if (node.is_string()) {
        std::string s = node.get<std::string>();
        // Exactly '#' and six characters: "#ff8000" reads as 1, 0.502, 0 with alpha 1.
        if (s.size() != 7 || s[0] != '#') return false;
        auto byte = [&](int i) {
            return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f;
        };
        try {
            out = Color(byte(1), byte(3), byte(5), 1);
        } catch (...) {
            // std::stoi throws when it finds no number. The colour is complete before it is
            // assigned, so `out` still holds the caller's value.
            return false;
        }
        return true;
    }
    return false;
}

/// A JSON number as a float; beyond the float range, the largest float of its sign.
float clampedFloat(const json& n) {
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    // Converting a double beyond the float range is undefined, so it is limited first: 1e300
    // becomes about 3.4e38.
    return static_cast<float>(std::clamp(n.get<double>(), -kFloatMax, kFloatMax));
}

// All or nothing: an array of the wrong length, or with one entry that is not a number, gives the
// whole fallback.
Vector3 readVector(const json& part, const char* key, const Vector3& fallback) {
    auto it = part.find(key);
    if (it == part.end() || !it->is_array() || it->size() != 3) return fallback;
    for (const auto& v : *it)
        if (!v.is_number()) return fallback;
    return Vector3(clampedFloat((*it)[0]), clampedFloat((*it)[1]), clampedFloat((*it)[2]));
}

// A missing key and a value of another type are treated alike, without a log line.
float readFloat(const json& part, const char* key, float fallback) {
    auto it = part.find(key);
    return it != part.end() && it->is_number() ? clampedFloat(*it) : fallback;
}

/// A whole count (segments, stations), clamped before the conversion so that any number is safe.
int readCount(const json& part, const char* key, int fallback) {
    constexpr double kMaxCount = 4096;
    auto it = part.find(key);
    // Fractions are cut off (7.9 gives 7) and negative numbers become 0; several shapes then raise
    // the count to their own minimum.
    return it != part.end() && it->is_number() ? static_cast<int>(std::clamp(it->get<double>(), 0.0, kMaxCount))
                                               : fallback;
}

// A missing key takes the fallback silently, a malformed colour takes it with a log line. This
// relies on readColor() leaving `c` untouched when it fails.
std::uint32_t readPartColor(const json& part, const char* key, const Color& fallback) {
    Color c = fallback;
    if (auto it = part.find(key); it != part.end() && !readColor(*it, c))
        Debug::log(std::string("mesh recipe: colour '") + key + "' is not [r, g, b] or \"#rrggbb\"");
    return packColor(c);
}

constexpr Color kDefaultColor{0.6f, 0.62f, 0.65f, 1};

// read() and readPart() call each other for nested recipes, and one builder collects the triangles
// of all levels. Log lines therefore carry the outermost mesh's name.
class RecipeReader {
public:
    RecipeReader(MeshData& out, std::string name) : _builder(out), _name(std::move(name)) {}

    // False only when there is no "parts" array. Entries that are not objects are skipped and an
    // unknown shape is logged, while the other parts are still built.
    bool read(const json& recipe, const Matrix4& parent, int depth) {
        auto parts = recipe.find("parts");
        if (parts == recipe.end() || !parts->is_array()) {
            Debug::log("mesh '" + _name + "': a recipe is {\"parts\": [...]}");
            return false;
        }
        for (const json& part : *parts) {
            if (!part.is_object()) continue;
            Matrix4 local = partMatrix(part);
            readPart(part, parent * local, depth);
            // The mirror sits between parent and local, so it reflects the placed part across the
            // parent's x = 0 plane: a part at x = 3 gets a twin at x = −3. MeshBuilder turns the
            // reflected faces outwards again.
            if (part.value("mirrorX", false))
                readPart(part, parent * glm::scale(Matrix4(1.0f), Vector3(-1, 1, 1)) * local, depth);
        }
        return true;
    }

private:
    // Read right to left: scale first, then rotation, then position, so the offset is neither
    // scaled nor turned by the part itself.
    static Matrix4 partMatrix(const json& part) {
        Vector3 position = readVector(part, "position", Vector3(0));
        Vector3 rotation = readVector(part, "rotation", Vector3(0));
        Vector3 scale = readVector(part, "scale", Vector3(1));
        return glm::translate(Matrix4(1.0f), position) * glm::mat4_cast(Rotations::euler(rotation)) *
               glm::scale(Matrix4(1.0f), scale);
    }

    void readPart(const json& part, const Matrix4& m, int depth) {
        std::string shape = part.value("shape", std::string());
        // Set on entry to each part. A nested recipe leaves its own matrix behind, which does no
        // harm because the next part replaces it.
        _builder.setTransform(m);
        std::uint32_t color = readPartColor(part, "color", kDefaultColor);
        int segments = readCount(part, "segments", 8);
        if (shape == "box") {
            box(_builder, readVector(part, "size", Vector3(1)), color);
        } else if (shape == "wedge") {
            // A wedge is a box whose top closes to a ridge line unless the recipe gives "ridge".
            box(_builder, readVector(part, "size", Vector3(1)), color, readFloat(part, "ridge", 0.0f));
        } else if (shape == "cylinder") {
            // radiusTop follows radius when left out, giving straight sides; 0 gives a cone.
            float r = readFloat(part, "radius", 0.5f);
            cylinder(_builder, r, readFloat(part, "radiusTop", r), readFloat(part, "height", 1), segments,
                     color);
        } else if (shape == "sphere") {
            sphere(_builder, readFloat(part, "radius", 0.5f), segments, color);
        } else if (shape == "spindle") {
            // Reads "segments" again because a spindle defaults to 10 sides instead of 8.
            spindle(_builder, readFloat(part, "length", 10), readFloat(part, "radius", 1),
                    readFloat(part, "bow", 0.15f), readFloat(part, "stern", 0.3f),
                    readCount(part, "segments", 10), color);
        } else if (shape == "hull") {
            readHull(part, color);
        } else if (shape == "recipe") {
            std::string mesh = part.value("mesh", std::string());
            json inner;
            if (depth >= kMaxRecipeDepth) {
                Debug::log("mesh '" + _name + "': recipes nested too deep at '" + mesh + "'");
            } else if (content::readJsonFile(Resources::contentRoot() + "/meshes/" + mesh + ".json", inner)) {
                // The inner parts are placed under this part's matrix, so the nested mesh moves,
                // turns and scales as one. The result is ignored: a faulty inner recipe costs only
                // its own parts.
                read(inner, m, depth + 1);
            }
        } else {
            Debug::log("mesh '" + _name + "': unknown shape '" + shape + "'");
        }
    }

    void readHull(const json& part, std::uint32_t color) {
        HullShape h;
        h.length = readFloat(part, "length", h.length);
        h.beam = readFloat(part, "beam", h.beam);
        h.draft = readFloat(part, "draft", h.draft);
        h.freeboard = readFloat(part, "freeboard", h.freeboard);
        // Falls back to the freeboard just read, not to the struct's 3.5, so a recipe without it
        // gets a level deck.
        h.bowFreeboard = readFloat(part, "bowFreeboard", h.freeboard);
        // The lower limit keeps the bow from having no length, since hull() divides by it.
        h.bowLength = Mathf::clamp(readFloat(part, "bowLength", h.bowLength), 0.05f, 0.8f);
        h.sternBeam = Mathf::clamp(readFloat(part, "sternBeam", h.sternBeam), 0.1f, 1.0f);
        h.stations = readCount(part, "stations", h.stations);
        h.color = color;
        h.bottomColor = readPartColor(part, "bottomColor", Color(0.45f, 0.12f, 0.1f, 1));
        h.deckColor = readPartColor(part, "deckColor", Color(0.35f, 0.36f, 0.38f, 1));
        hull(_builder, h);
    }

    MeshBuilder _builder;
    std::string _name;
};

// ----- Built-in shapes ----------------------------------------------------------------------

std::unique_ptr<MeshData> builtIn(const std::string& name) {
    auto mesh = std::make_unique<MeshData>();
    MeshBuilder b(*mesh);
    const std::uint32_t white = packColor(Color::white());
    if (name == "cube") {
        box(b, Vector3(1), white);
    } else if (name == "sphere") {
        sphere(b, 0.5f, 12, white);
    } else if (name == "cylinder") {
        cylinder(b, 0.5f, 0.5f, 2.0f, 16, white);
    } else if (name == "quad" || name == "plane") {
        // The quad faces −z (seen by a camera looking along +z); the plane faces up.
        bool quad = name == "quad";
        // The quad is 1 × 1 and the plane 10 × 10, both centred on the origin.
        float s = quad ? 0.5f : 5.0f;
        auto at = [&](float u, float v) { return quad ? Vector3(u, v, 0) : Vector3(u, 0, v); };
        // A point behind the face, which is what makes the quad face −z and the plane +y.
        Vector3 inside = quad ? Vector3(0, 0, 1) : Vector3(0, -1, 0);
        // The v coordinate is 1 at the lower edge and 0 at the upper one.
        b.triangle(at(-s, -s), at(s, -s), at(s, s), white, inside, {0, 1}, {1, 1}, {1, 0});
        b.triangle(at(-s, -s), at(s, s), at(-s, s), white, inside, {0, 1}, {1, 0}, {0, 0});
    } else {
        // Not a built-in name; get() then looks for a recipe.
        return nullptr;
    }
    mesh->computeBounds();
    return mesh;
}

// The mutex guards both containers. The meshes sit behind unique_ptr, so their addresses hold
// while the map grows.
struct Library {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<MeshData>> meshes;
    // Names that failed once, so that later requests neither read the file again nor repeat the
    // log line.
    std::set<std::string> missing;
};

Library& library() {
    static Library l;
    return l;
}

// Null when the file can't be read, is not an object, has no parts list or yields no triangles at
// all; get() records each of these as missing.
std::unique_ptr<MeshData> fromRecipe(const std::string& name) {
    json recipe;
    std::string file = Resources::contentRoot() + "/meshes/" + name + ".json";
    if (!content::readJsonFile(file, recipe)) return nullptr;
    if (!recipe.is_object()) {
        Debug::log(file + ": a mesh recipe is one object");
        return nullptr;
    }
    auto mesh = std::make_unique<MeshData>();
    RecipeReader reader(*mesh, name);
    if (!reader.read(recipe, Matrix4(1.0f), 0) || mesh->vertices.empty()) return nullptr;
    mesh->computeBounds();
    return mesh;
}

} // namespace

// Looks in the cache, then among the failures, then builds; a built-in name wins over a recipe
// file of the same name. The lock is held while loading, so no mesh is built twice, but other
// callers wait. The library owns the result, and the pointer holds until clear().
const MeshData* MeshLibrary::get(const std::string& name) {
    Library& l = library();
    std::lock_guard lock(l.mutex);
    if (auto it = l.meshes.find(name); it != l.meshes.end()) return it->second.get();
    if (l.missing.count(name)) return nullptr;
    std::unique_ptr<MeshData> mesh = builtIn(name);
    if (!mesh) mesh = fromRecipe(name);
    if (!mesh) {
        Debug::log("mesh '" + name + "': no usable recipe; drawn as a box");
        l.missing.insert(name);
        return nullptr;
    }
    // Taken before the move: ownership passes to the map while the mesh stays at the same address.
    const MeshData* out = mesh.get();
    l.meshes[name] = std::move(mesh);
    return out;
}

// Every pointer handed out by get() dangles after this, so callers must drop theirs first. Failed
// names are forgotten too and will be tried again.
void MeshLibrary::clear() {
    Library& l = library();
    std::lock_guard lock(l.mutex);
    l.meshes.clear();
    l.missing.clear();
}

// ----- Terrain ------------------------------------------------------------------------------

namespace {

struct TerrainBand {
    float upTo; // fraction of the highest sample
    Color color;
};
constexpr float kBeachHeight = 1.2f;
constexpr Color kSand{0.83f, 0.77f, 0.58f, 1};
constexpr Color kUnderwater{0.55f, 0.5f, 0.38f, 1};
// Ascending limits, as the first band that fits is taken. The last limit lies above 1, so the
// highest sample itself still finds a band.
constexpr TerrainBand kBands[] = {{0.45f, {0.33f, 0.52f, 0.24f, 1}},
                                  {0.7f, {0.27f, 0.4f, 0.2f, 1}},
                                  {0.88f, {0.48f, 0.44f, 0.4f, 1}},
                                  {2.0f, {0.92f, 0.93f, 0.95f, 1}}};
// Terrain whose highest sample is below this never gets the last band's colour.
constexpr float kSnowMinHeight = 60;

Color terrainColor(float height, float highest, float slope, unsigned cell) {
    Color c;
    if (height < 0)
        c = kUnderwater;
    else if (height < kBeachHeight)
        c = kSand;
    else {
        // Bands are relative to the terrain's own peak: a height of 50 under a peak of 100 gives
        // 0.5, the second band.
        float f = highest > 0 ? height / highest : 0;
        c = kBands[std::size(kBands) - 2].color;
        for (const TerrainBand& b : kBands)
            if (f <= b.upTo) {
                c = b.color;
                break;
            }
        // For a peak of 40, a face at 38 has f = 0.95 and would fall in the last band; it takes
        // the third band's colour instead.
        if (f > kBands[2].upTo && highest < kSnowMinHeight) c = kBands[2].color;
        // slope is 1 − |n.y|: 0 is level, 1 is vertical, and 0.75 is about 75 degrees. The
        // green-over-red test picks the first two bands and the last one, and leaves sand and
        // seabed alone.
        if (slope > 0.75f && c.g > c.r) c = kBands[2].color; // steep faces show rock
    }
    // A little variation per cell keeps the low-poly faces apart.
    float jitter = 0.94f + 0.06f * static_cast<float>((cell * 2654435761u) >> 29) / 7.0f;
    // The hash's top three bits give 0..7, hence a factor between 0.94 and 1 that only darkens. It
    // depends on the cell number alone, so the same terrain always looks the same.
    return Color(c.r * jitter, c.g * jitter, c.b * jitter, 1);
}

} // namespace

// `heights` holds rows of `width` samples, with x along a row and z from row to row. A grid under
// 2 × 2, or a sample count that doesn't match, returns an empty mesh.
MeshData MeshLibrary::terrain(int width, int depth, float spacing, const std::vector<float>& heights,
                              int maxCellsPerSide, float dropBelow) {
    MeshData mesh;
    if (width < 2 || depth < 2 || heights.size() != static_cast<std::size_t>(width) * depth) return mesh;
    // Rounded up so that the longer side stays within the limit: 257 samples and 64 cells give
    // (256 + 63) / 64 = 4, while 258 samples give 5.
    int stride =
        std::max(1, (std::max(width, depth) - 1 + maxCellsPerSide - 1) / std::max(1, maxCellsPerSide));
    // Taken over all samples, including those the stride skips, so the colour bands don't shift
    // with the level of detail.
    float highest = *std::max_element(heights.begin(), heights.end());
    auto sample = [&](int c, int r) {
        // When the stride doesn't divide the side, the last cell is cut short at the edge: with 10
        // samples and a stride of 4, the cell starting at 8 ends at 9.
        c = std::min(c, width - 1);
        r = std::min(r, depth - 1);
        return Vector3(c * spacing, heights[static_cast<std::size_t>(r) * width + c], r * spacing);
    };
    MeshBuilder b(mesh);
    for (int r = 0; r < depth - 1; r += stride) {
        for (int c = 0; c < width - 1; c += stride) {
            Vector3 p00 = sample(c, r), p10 = sample(c + stride, r), p01 = sample(c, r + stride),
                    p11 = sample(c + stride, r + stride);
            float top = std::max({p00.y, p10.y, p01.y, p11.y});
            // Judged by the highest corner: a cell is left out only when it lies wholly below the
            // limit, so one that crosses it is kept whole.
            if (top < dropBelow) continue;
            unsigned cell = static_cast<unsigned>(r * width + c);
            for (int t = 0; t < 2; ++t) {
                // Both triangles share the diagonal from p00 to p11.
                Vector3 a = p00, bb = t == 0 ? p10 : p11, cc = t == 0 ? p11 : p01;
                Vector3 n = glm::normalize(glm::cross(cc - a, bb - a));
                float h = (a.y + bb.y + cc.y) / 3.0f;
                // Adding t gives the two halves of a cell different jitter.
                Color col = terrainColor(h, highest, 1.0f - std::abs(n.y), cell + t);
                Vector3 centroid = (a + bb + cc) / 3.0f;
                // The reference point lies straight below the centroid, so each face is turned
                // upwards however steep it is.
                b.triangle(a, bb, cc, packColor(col), centroid - Vector3(0, 1, 0));
            }
        }
    }
    mesh.computeBounds();
    return mesh;
}

} // namespace iw
