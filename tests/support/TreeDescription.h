#pragma once
// An object tree as JSON, for comparing two builds of the same content: every object in order
// with its name, tag, layer, activity, template hash and local pose (as float bit patterns), and
// each component's type, enabled state and fields (references inside the tree as paths).
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/Content.h"
#include "platform/engine.h"

namespace iw::test {

inline nlohmann::json floatBits(std::initializer_list<float> values) {
    nlohmann::json out = nlohmann::json::array();
    for (float f : values) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        out.push_back(bits);
    }
    return out;
}

inline void describeInto(GameObject& go, const GameObject& root, nlohmann::json& out) {
    const Transform* t = go.transform();
    const Vector3 p = t->localPosition(), s = t->localScale();
    const Quaternion q = t->localRotation();
    nlohmann::json parts = nlohmann::json::array();
    for (const auto& c : go.components())
        parts.push_back({{"type", c->type().name},
                         {"enabled", c->enabled()},
                         {"fields", content::dumpFields(*c, &root)}});
    out.push_back({{"name", go.name()},
                   {"tag", go.tag()},
                   {"layer", go.layer()},
                   {"active", go.activeSelf()},
                   {"templateHash", go.templateHash()},
                   {"pose", floatBits({p.x, p.y, p.z, q.w, q.x, q.y, q.z, s.x, s.y, s.z})},
                   {"children", t->childCount()},
                   {"components", std::move(parts)}});
    for (Transform* child : t->children())
        describeInto(*child->gameObject(), root, out);
}

/// The tree under `root`, root first.
inline nlohmann::json describeTree(GameObject& root) {
    nlohmann::json out = nlohmann::json::array();
    describeInto(root, root, out);
    return out;
}

} // namespace iw::test
