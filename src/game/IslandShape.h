#pragma once
// Shapes an island from a few designer values: fills the heightfield of a TerrainCollider so that
// the land rises from a shore line of about `radius` to `peakHeight`, with an optional crater, and
// the sea floor falls away around it. The island's object marks the island's centre at sea level;
// the heightfield sits on a child (created when the object has none) whose corner is placed so the
// island is centred on the object. (A TerrainCollider on the object itself keeps its corner at the
// object's origin.)
#include "platform/engine.h"

namespace iw {

class TerrainCollider;

class IslandShape : public Component {
public:
    // Designer-set, in metres.
    /// Distance from the centre to the shore line (before the shore's wobble).
    float radius = 200.0f;
    float peakHeight = 60.0f;
    /// Shape of the slope from the top (t = 0) to the shore (t = 1): height = peak × (1 − t)^exponent.
    /// Below 1 a rounded hill, 1 a cone, above 1 a volcano's concave flanks.
    float profileExponent = 0.6f;
    /// How far the shore line wanders in and out, as a share of the radius.
    float shoreVariation = 0.15f;
    /// Width of the slope from the shore down to the sea floor.
    float shelfWidth = 120.0f;
    float seabedDepth = 40.0f;
    /// A crater at the top (0: none).
    float craterRadius = 0.0f;
    float craterDepth = 0.0f;
    /// Height of the small bumps on the land.
    float roughness = 3.0f;
    /// Distance between height samples.
    float spacing = 10.0f;
    /// Varies the shore line and bumps between islands with the same values.
    int seed = 0;

    void visitFields(FieldVisitor& v) override;
    /// When created: builds the heightfield (so it exists before the first physics step).
    void awake() override;

    /// The island's height above sea level at a point given relative to its centre.
    float heightAt(float x, float z) const;
    /// Half the side of the square the heightfield covers.
    float extent() const;
    /// The heightfield that awake filled; null before.
    TerrainCollider* terrain() const { return _terrain.get(); }

    static constexpr const char* terrainChildName = "Terrain";

private:
    TerrainCollider* findOrCreateTerrain();
    Ref<TerrainCollider> _terrain;
};

} // namespace iw
