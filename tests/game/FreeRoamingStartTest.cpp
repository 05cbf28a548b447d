// A new player's first free-roaming view has land in it: the nearest island's shore lies well
// inside the game camera's far plane and the scene's fog.
#include <gtest/gtest.h>

#include <limits>

#include "engine/Content.h"
#include "platform/math.h"

namespace iw {
namespace {

using nlohmann::json;

const json* findObject(const json& objects, const std::string& name) {
    for (const json& o : objects)
        if (o.is_object() && o.value("name", std::string()) == name) return &o;
    return nullptr;
}

const json* component(const json& object, const std::string& type) {
    if (!object.is_object() || !object.contains("components")) return nullptr;
    for (const json& c : object["components"])
        if (c.is_object() && c.value("type", std::string()) == type) return &c;
    return nullptr;
}

Vector3 position(const json& object) {
    const json p = object.value("position", json::array({0, 0, 0}));
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

TEST(FreeRoamingStart, TheNearestShoreIsInSight) {
    json scene;
    ASSERT_TRUE(content::readJsonFile(std::string(IRONWAKE_CONTENT_DIR) + "/scenes/ocean.json", scene));
    const json& objects = scene["objects"];
    const json* start = findObject(objects, "FirstStartPosition");
    const json* camera = findObject(objects, "MainCamera");
    const json* look = findObject(objects, "RenderSettings");
    ASSERT_TRUE(start && camera && look);
    const float farPlane = component(*camera, "Camera")->value("farClipPlane", 1000.0f);
    const float fogEnd = component(*look, "SceneRenderSettings")->value("fogEndDistance", 1500.0f);
    float nearestShore = std::numeric_limits<float>::max();
    for (const json& o : objects)
        if (const json* island = component(o, "IslandShape"))
            nearestShore = std::min(nearestShore, Vectors::distance(position(o), position(*start)) -
                                                      island->value("radius", 0.0f));
    // The shore sits in the clear part of the view, not at the edge of the haze.
    EXPECT_LT(nearestShore, 0.6f * std::min(farPlane, fogEnd));
}

} // namespace
} // namespace iw
