#pragma once
// Reading templates and scenes from JSON content and building objects from them.
//
// An object node: {"name", "tag", "layer" (name), "active", "position" [x,y,z], "rotation" [x,y,z]
// (Euler degrees), "scale" [x,y,z], "components": [{"type": "Name", field: value…}],
// "children": [object nodes]}; or {"template": "Path/Name", "name"?, "position"?, "rotation"?,
// "scale"?, "active"?, "components"?} to place another template, where "components" sets fields of
// the template root's components by type ([{"type": "ShipScript", "behaviourType": 1}]). A scene
// file: {"objects": [object nodes]}.
// References to objects of the same file are paths of names from the file's root ("" is the root
// itself for a template; the first name is a root object's for a scene).
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine.h"
#include "platform/resources.h"

namespace iw {

namespace content {
struct CompiledTemplate;
}

struct Template::Data {
    std::string file; // for log lines
    nlohmann::json root;
    /// Held by the resource cache, which keeps it (and every template it names) until the content
    /// root changes: only such a template keeps what its first build recorded.
    bool cached = false;
    /// What the first build of a cached template did, with every value already read from the JSON;
    /// later builds replay it. Dropped with the template, and by Resources::unloadUnusedAssets.
    mutable std::shared_ptr<const content::CompiledTemplate> compiled;
    /// The first build logged something (or met what a replay cannot repeat): always read the JSON.
    mutable bool readEveryTime = false;
};

struct SceneData {
    std::string name;
    std::string file;
    nlohmann::json root;
};

namespace content {

/// Reads and parses a JSON file; logs "<file>: <reason>" and returns false when it cannot.
bool readJsonFile(const std::string& path, nlohmann::json& out);
/// Parses content text as readJsonFile does (comments allowed, nesting limited); `where` names it
/// in log lines.
bool parseJson(const std::string& text, const std::string& where, nlohmann::json& out);

/// Builds the object tree of a template node under `parent`; awake runs when the whole tree exists.
/// A cached template is read from its JSON the first time; later builds replay what that build did
/// (the same objects, components and field values, made in the same order).
GameObject* instantiateTemplate(World& world, const Template& t, Transform* parent);
/// The same, always read from the template's JSON.
GameObject* instantiateTemplateFromJson(World& world, const Template& t, Transform* parent);

/// Builds every object of a scene.
void instantiateScene(World& world, const SceneData& scene);

/// The fields of a component as JSON (references inside `root` as paths, others as {"id": n}).
nlohmann::json dumpFields(Component& c, const GameObject* root);

/// Copies a live object tree (through a dump of its fields).
GameObject* copyObject(World& world, GameObject& original);

/// Reads a JSON node into a component's fields, logging unknown fields and missing references.
void bindFields(Component& c, const nlohmann::json& node, const std::string& where,
                const std::function<GameObject*(const std::string&)>& resolve);

} // namespace content
} // namespace iw

namespace iw::content {
/// Reads content/project.json: installs the layer names and returns the layer pairs that do not
/// collide. False (logged) when the file is missing or malformed; the defaults stay.
bool loadProject(const std::string& file, std::vector<std::pair<int, int>>& ignoredPairs);
} // namespace iw::content
