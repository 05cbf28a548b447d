/*
 * Turns the designer values into a square grid of heights once, in awake, and hands it to a
 * TerrainCollider found on the island or created as a child. The size of the grid comes from
 * extent and each sample from heightAt. That function depends only on the point, the fields and
 * the seed, so it can also be asked for points between the samples.
 */
#include "game/IslandShape.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/fields.h"
#include "platform/physics.h"

namespace iw {

namespace {
constexpr float kMinSpacing = 1.0f;
constexpr int kMaxSamplesPerSide = 1024;
// Shore wobble: two waves round the island, with their share of the variation.
constexpr float kShoreWaveA = 3.0f, kShoreWaveB = 5.0f, kShoreShareA = 0.6f, kShoreShareB = 0.4f;
// Bumps on the land: wavelengths in metres.
constexpr float kBumpWaveX = 37.0f, kBumpWaveZ = 53.0f;

// Eases from 0 to 1 with a flat slope at both ends, so the shelf has no kink where it meets the
// sea floor; 0.25 gives about 0.156.
float smoothStep01(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
} // namespace

void IslandShape::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("radius", radius);
    v.field("peakHeight", peakHeight);
    v.field("profileExponent", profileExponent);
    v.field("shoreVariation", shoreVariation);
    v.field("shelfWidth", shelfWidth);
    v.field("seabedDepth", seabedDepth);
    v.field("craterRadius", craterRadius);
    v.field("craterDepth", craterDepth);
    v.field("roughness", roughness);
    v.field("spacing", spacing);
    v.field("seed", seed);
}

// The wobble's shares add up to 1, so the shore moves out by at most radius × |shoreVariation|.
// The defaults give 200 × 1.15 + 120 = 350.
float IslandShape::extent() const { return radius * (1.0f + std::abs(shoreVariation)) + shelfWidth; }

float IslandShape::heightAt(float x, float z) const {
    const float d = std::sqrt(x * x + z * z);
    const float angle = std::atan2(z, x);
    const float phase = static_cast<float>(seed);
    // Whole wave counts round the circle make the shore line meet itself where atan2 jumps from π
    // to −π.
    const float wobble = kShoreShareA * std::sin(kShoreWaveA * angle + phase) +
                         kShoreShareB * std::sin(kShoreWaveB * angle + 2.0f * phase);
    const float shore = std::max(1.0f, radius * (1.0f + shoreVariation * wobble));
    // Height is 0 at the shore and −seabedDepth from the end of the shelf outwards; with the
    // defaults, 60 m past the shore gives −20. The lower limit on the width avoids a division by
    // zero.
    if (d >= shore) return -seabedDepth * smoothStep01((d - shore) / std::max(1.0f, shelfWidth));

    // Points at or past the shore have already returned, so t stays below 1 and the base of the
    // power stays positive.
    const float t = d / shore;
    float h = peakHeight * std::pow(1.0f - t, std::max(0.01f, profileExponent));
    if (craterRadius > 0.0f && d < craterRadius) {
        const float c = d / craterRadius;
        // A bowl with its full depth at the centre and none at the rim, so the crater joins the
        // slope without a step.
        h -= craterDepth * (1.0f - c * c);
    }
    // Bumps fade out towards the shore so the shore line stays where the wobble puts it.
    const float bumps = std::sin(x / kBumpWaveX + phase) * std::cos(z / kBumpWaveZ - phase);
    return h + roughness * bumps * (1.0f - t);
}

TerrainCollider* IslandShape::findOrCreateTerrain() {
    if (auto* own = getComponentInChildren<TerrainCollider>(true)) return own;
    GameObject* child = GameObject::create(terrainChildName);
    child->setLayer(gameObject()->layer());
    child->transform()->setParent(transform(), false);
    return child->addComponent<TerrainCollider>();
}

void IslandShape::awake() {
    TerrainCollider* terrainCollider = findOrCreateTerrain();
    const float step = std::max(kMinSpacing, spacing);
    // An odd number of samples per side, so that one lies on the centre.
    // Clamped before the conversion: a huge (or non-finite) radius is out of int range.
    const float wanted = std::ceil(extent() / step);
    // The defaults give 350 / 10 = 35 steps each way, hence 71 samples per side. At the cap of 512
    // steps the step length is kept, so a larger island is covered only out to 512 steps from its
    // centre.
    const int halfSamples =
        std::isfinite(wanted) ? static_cast<int>(std::clamp(wanted, 1.0f, static_cast<float>(kMaxSamplesPerSide / 2)))
                              : kMaxSamplesPerSide / 2;
    const int samples = 2 * halfSamples + 1;
    const float half = halfSamples * step;
    std::vector<float> heights(static_cast<std::size_t>(samples) * samples);
    for (int row = 0; row < samples; ++row)
        for (int column = 0; column < samples; ++column)
            heights[static_cast<std::size_t>(row) * samples + column] =
                heightAt(column * step - half, row * step - half);
    // Sample (0, 0) is the corner of the grid, so the child moves back by half a side to bring the
    // middle sample onto the island's centre.
    if (terrainCollider->gameObject() != gameObject())
        terrainCollider->transform()->setLocalPosition(Vector3(-half, 0.0f, -half));
    // The heights are moved away here and must not be read afterwards; terrain() stays null if the
    // collider refuses them.
    if (terrainCollider->setHeights(samples, samples, step, std::move(heights))) _terrain = terrainCollider;
}

} // namespace iw
