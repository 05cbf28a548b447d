// JSON content: field reading and writing, templates, scenes, resources and the scene manager.
#include "engine/Content.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/SceneLoad.h"
#include "engine/World.h"
#include "platform/audio.h"
#include "platform/curve.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scenes.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace iw {

// ----- What a template's first build did ----------------------------------------------------

namespace content {

/// One build of a template as the steps it took, in order, with every value already read from the
/// JSON: replaying them makes the same objects, components and field values, in the same order, as
/// reading the JSON again, without looking anything up in it.
struct CompiledTemplate {
    /// One call a component's visitFields made, and what reading the JSON did with it.
    struct FieldStep {
        // By the visited type: Pair a Vector2, Triple a Vector3, Rotation a Quaternion, Tint a
        // Color; Object, Place and Part reference a GameObject, its Transform or a component on
        // it; Keys a Curve; the last six the shape of records and arrays.
        enum class Kind : std::uint8_t {
            Bool,
            Int,
            Float,
            Text,
            Pair,
            Triple,
            Rotation,
            Tint,
            Object,
            Place,
            Part,
            Keys,
            TemplateRef,
            SpriteRef,
            ClipRef,
            Record,
            EndRecord,
            Array,
            Element,
            EndElement,
            EndArray
        };
        Kind kind;
        // Tells a visit without a name, such as the value of an array element, from a named one;
        // the replay compares it before it compares the name.
        bool named = false;
        std::string name;
        bool set = false; // a value was assigned (records and arrays: present in the JSON)
        bool flag = false;
        int whole = 0;
        float number = 0;
        Vector2 pair{0};
        Vector3 triple{0};
        Quaternion rotation{1, 0, 0, 0};
        Color tint;
        std::string text;
        std::vector<Curve::Key> keys;
        int object = -1;       // references: the object's place in the build; -1 for none
        std::size_t index = 0; // components: place on their object; arrays: length; elements: index
        const void* resource = nullptr;
    };

    struct Op {
        // Create also carries the tag, layer and pose read from an object's own node. Rename,
        // Move, Turn and Resize are separate steps because they come from a node that places a
        // template and changes the root after it was built.
        enum class Kind : std::uint8_t { Create, AddComponent, SetHash, Rename, Move, Turn, Resize };
        Kind kind;
        int object = -1;  // Create: the parent (-1: the parent the build was given); else the target
        std::string text; // Create, Rename: the name; AddComponent: the type's name
        bool hasTag = false;
        std::string tag;
        int layer = -1;
        // Kept beside the number so that stillCurrent can look the name up again and notice when
        // the layer names have changed.
        std::string layerName;
        bool disabled = false;
        const ComponentType* type = nullptr;
        Vector3 position{0};
        Quaternion rotation{1, 0, 0, 0};
        Vector3 scale{1};
        int hash = 0;
    };

    // The field values of one component. They are applied after all objects of the build exist,
    // because a reference may lead to an object made later. The node points into JSON owned by
    // this template or by one placed inside it, so it is usable only as long as those stay loaded.
    struct Binding {
        int object;
        std::size_t component; // place on the object
        const ComponentType* type;
        std::vector<FieldStep> steps;
        // To read the JSON instead, should a component's fields not visit as they did.
        const nlohmann::json* node;
        std::string where;
        int root; // the object references are paths from
    };

    // A change of the active state, put off until the fields are bound; the builder queues only
    // deactivations.
    struct Activity {
        int object;
        bool active;
    };

    /// Sprites and clips can be replaced under the same name: looked up again before each replay.
    struct Resource {
        FieldStep::Kind kind;
        std::string name;
        const void* pointer;
    };

    // A replay runs these lists in this order: objects and components first, then field values,
    // then activity. The object numbers in the later lists count the Create steps in this one.
    std::vector<Op> ops;
    std::vector<Binding> bindings;
    std::vector<Activity> activity;
    std::vector<Resource> resources;
    std::size_t objectCount = 0;
    /// The component registry as it was when the types were last looked up by name.
    mutable std::uint64_t registryGeneration = 0;
};

} // namespace content

// ----- Reading fields -----------------------------------------------------------------------

namespace {

// Casting a double outside the target's range is undefined in C++, so numbers are clamped against
// these limits before the cast. Both int limits are exact as doubles.
constexpr double kIntMin = std::numeric_limits<int>::min();
constexpr double kIntMax = std::numeric_limits<int>::max();
constexpr double kFloatMax = std::numeric_limits<float>::max();
/// Children nested deeper than this are skipped (logged): no content needs more, and every walk
/// of a hierarchy recurses.
constexpr int kMaxNesting = 100;

/// Arrays and objects nest at most this deep in a content file: copying, comparing and writing
/// JSON recurse, so deeper documents are refused before they are parsed. Far above what
/// kMaxNesting objects need.
constexpr int kMaxJsonNesting = 512;

/// The deepest nesting of brackets in JSON text, outside strings (comments may miscount, which
/// only errs on the side of refusing).
int nestingDepth(const std::string& text) {
    // Counts open brackets and keeps the highest count. For {"a": [1, "["]} the result is 2, since
    // the bracket inside the string is passed over.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

/// A JSON number as a float; numbers beyond the float range become the largest float of their sign.
float jsonFloat(const json& n) { return static_cast<float>(std::clamp(n.get<double>(), -kFloatMax, kFloatMax)); }

/// A value for a log line: scalars as written, arrays and objects by kind (content may nest them
/// deeply, and a line stays short).
std::string describeValue(const json& n) {
    if (n.is_structured()) return std::string("(") + n.type_name() + ")";
    std::string text = n.dump();
    constexpr std::size_t kMaxShown = 80;
    return text.size() > kMaxShown ? text.substr(0, kMaxShown) + "..." : text;
}

using FieldStep = content::CompiledTemplate::FieldStep;

/// What a build records while it reads a template's JSON.
struct Recording {
    // The number of an object is its position in objects, and a replay creates objects in the same
    // order, so the numbers mean the same there.
    content::CompiledTemplate out;
    std::vector<GameObject*> objects; // in the order they were made
    bool failed = false;              // met something a replay could not repeat

    int indexOf(const GameObject* g) {
        // The search starts at the newest object, so asking for the one just made ends at once. An
        // object this build did not make, such as one referenced by instance id, has no number;
        // the recording is then marked as failed and will not be kept.
        for (std::size_t i = objects.size(); i-- > 0;)
            if (objects[i] == g) return static_cast<int>(i);
        failed = true;
        return -1;
    }
    /// -1 for none (the parent the build was given, or no parent).
    int parentIndex(const Transform* parent, const Transform* buildParent) {
        // The parent given to the build is recorded as -1 and not as an object, because each
        // replay may be given a different one.
        if (!parent || parent == buildParent) return -1;
        return indexOf(parent->gameObject());
    }
};

// Reads the fields of one component from a JSON node while the component's visitFields names them.
// A stack of frames follows the visit into records and arrays. An absent field keeps the value the
// component already has; a value of the wrong type is logged with its path and changes nothing
// either. With record() called first, each visit also leaves a step behind, which
// RecordedFieldReader can later follow without the JSON.
class JsonFieldReader final : public FieldVisitor {
public:
    JsonFieldReader(const json& node, std::string where, std::function<GameObject*(const std::string&)> resolve)
        : _resolve(std::move(resolve)) {
        // If the node is not an object, named lookups find nothing: the fields keep their values
        // and no unknown names are reported.
        _stack.push_back({&node, std::move(where), {}, node.is_object()});
    }

    /// Also note every call and its outcome, for later builds to replay.
    void record(Recording& rec, std::vector<FieldStep>& steps) {
        // Must be called before visitFields, since visits made earlier leave no steps. Both
        // arguments are kept by address and have to outlive the reader's use.
        _rec = &rec;
        _steps = &steps;
    }

    // To be called after visitFields has returned: a key that no visit has asked for by then is
    // logged as unknown, unless it is in allowed.
    void finish(std::set<std::string> allowed) { reportUnknown(_stack.back(), std::move(allowed)); }

    void visit(const char* name, bool& v) override {
        // The step is added before the lookup, here and in the other visits, so that an absent
        // field leaves a step with set false. Without it a replay would meet the next field's step
        // in this place and count as a mismatch.
        FieldStep* s = step(FieldStep::Kind::Bool, name);
        if (auto* n = node(name)) {
            // An integer is accepted too, 0 for false and others for true, but a number written
            // with a fraction, such as 1.0, is refused.
            if (n->is_boolean()) v = n->get<bool>();
            else if (n->is_number_integer()) v = n->get<int>() != 0;
            else
                return wrongType(name, "a boolean");
            if (s) {
                s->set = true;
                s->flag = v;
            }
        }
    }
    void visit(const char* name, int& v) override {
        FieldStep* s = step(FieldStep::Kind::Int, name);
        if (auto* n = node(name)) {
            // Any JSON number will do: 2.7 becomes 2, and 1e12 is held at 2147483647 because the
            // clamp is done in double before the cast.
            if (n->is_number())
                v = static_cast<int>(std::clamp(n->get<double>(), kIntMin, kIntMax));
            else if (n->is_boolean()) v = n->get<bool>() ? 1 : 0;
            else
                return wrongType(name, "a number");
            if (s) {
                s->set = true;
                s->whole = v;
            }
        }
    }
    void visit(const char* name, float& v) override {
        FieldStep* s = step(FieldStep::Kind::Float, name);
        if (auto* n = node(name)) {
            if (n->is_number()) v = jsonFloat(*n);
            else
                return wrongType(name, "a number");
            if (s) {
                s->set = true;
                s->number = v;
            }
        }
    }
    void visit(const char* name, std::string& v) override {
        FieldStep* s = step(FieldStep::Kind::Text, name);
        if (auto* n = node(name)) {
            if (n->is_string()) v = n->get<std::string>();
            else
                return wrongType(name, "a string");
            if (s) {
                s->set = true;
                s->text = v;
            }
        }
    }
    void visit(const char* name, Vector2& v) override {
        FieldStep* s = step(FieldStep::Kind::Pair, name);
        if (auto* n = node(name)) {
            if (!numbers(*n, 2, 2)) return wrongType(name, "[x, y]");
            v = Vector2(jsonFloat((*n)[0]), jsonFloat((*n)[1]));
            if (s) {
                s->set = true;
                s->pair = v;
            }
        }
    }
    void visit(const char* name, Vector3& v) override {
        FieldStep* s = step(FieldStep::Kind::Triple, name);
        if (auto* n = node(name)) {
            if (!numbers(*n, 3, 3)) return wrongType(name, "[x, y, z]");
            v = Vector3(jsonFloat((*n)[0]), jsonFloat((*n)[1]), jsonFloat((*n)[2]));
            if (s) {
                s->set = true;
                s->triple = v;
            }
        }
    }
    void visit(const char* name, Quaternion& v) override {
        FieldStep* s = step(FieldStep::Kind::Rotation, name);
        if (auto* n = node(name)) {
            // Content gives rotations as three Euler angles, and four quaternion components are
            // refused. The step keeps the finished quaternion, so a replay does not convert again.
            if (!numbers(*n, 3, 3)) return wrongType(name, "Euler angles [x, y, z]");
            v = Rotations::euler(jsonFloat((*n)[0]), jsonFloat((*n)[1]), jsonFloat((*n)[2]));
            if (s) {
                s->set = true;
                s->rotation = v;
            }
        }
    }
    void visit(const char* name, Color& v) override {
        FieldStep* s = step(FieldStep::Kind::Tint, name);
        if (auto* n = node(name)) {
            // A string is read as hex digits, so "#FF8000" gives about (1, 0.502, 0, 1). parseHex
            // writes to v only when the whole text is valid, which keeps the old colour on
            // failure.
            if (n->is_string()) {
                std::string text = n->get<std::string>();
                if (!parseHex(text, v)) return wrongType(name, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
                if (s) {
                    s->set = true;
                    s->tint = v;
                }
                return;
            }
            // Numbers in an array are taken as they are, without dividing by 255 or limiting them
            // to 0..1; a missing fourth one means opaque.
            if (!numbers(*n, 3, 4)) return wrongType(name, "[r, g, b] or [r, g, b, a]");
            v = Color(jsonFloat((*n)[0]), jsonFloat((*n)[1]), jsonFloat((*n)[2]),
                      n->size() > 3 ? jsonFloat((*n)[3]) : 1.0f);
            if (s) {
                s->set = true;
                s->tint = v;
            }
        }
    }
    void visit(const char* name, Ref<GameObject>& v) override {
        FieldStep* s = step(FieldStep::Kind::Object, name);
        if (auto* n = node(name)) {
            GameObject* g = target(name, *n);
            // A null from target can mean an explicit JSON null or a lookup that failed. Only the
            // explicit null clears the reference; a failed lookup has been logged and leaves the
            // field alone.
            if (g || n->is_null()) {
                v = g;
                if (s) {
                    s->set = true;
                    s->object = g ? _rec->indexOf(g) : -1;
                }
            }
        }
    }
    void visit(const char* name, Ref<Transform>& v) override {
        FieldStep* s = step(FieldStep::Kind::Place, name);
        if (auto* n = node(name)) {
            GameObject* g = target(name, *n);
            // The path names a game object and the field receives its transform; as with object
            // references, only an explicit null clears it.
            if (g) v = g->transform();
            else if (n->is_null()) v = nullptr;
            else
                return;
            if (s) {
                s->set = true;
                s->object = g ? _rec->indexOf(g) : -1;
            }
        }
    }
    void visitComponent(const char* name, const std::function<bool(Component*)>& accepts,
                        const std::function<Component*()>&, const std::function<void(Component*)>& set) override {
        FieldStep* s = step(FieldStep::Kind::Part, name);
        auto* n = node(name);
        if (!n) return;
        if (n->is_null()) {
            // set with object left at -1 tells the replay that the field was cleared on purpose,
            // in contrast to a field that was absent.
            if (s) s->set = true;
            return set(nullptr);
        }
        GameObject* g = target(name, *n);
        if (!g) return;
        const auto& parts = g->components();
        // The field takes the first component on the object that accepts agrees to. Its position
        // in the list is recorded, so a replay can go straight to it and only has to confirm the
        // type.
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (accepts(parts[i].get())) {
                if (s) {
                    s->set = true;
                    s->object = _rec->indexOf(g);
                    s->index = i;
                }
                return set(parts[i].get());
            }
        log(name, "the referenced object has no component of the field's type");
    }
    void visit(const char* name, Curve& v) override {
        FieldStep* s = step(FieldStep::Kind::Keys, name);
        const json* n = node(name);
        if (!n) return;
        if (!n->is_array()) return wrongType(name, "an array of keys [time, value] or [time, value, in, out]");
        std::vector<Curve::Key> keys;
        for (std::size_t i = 0; i < n->size(); ++i) {
            const json& k = (*n)[i];
            // Two numbers are a plain key and four a key with tangents. Any other entry, three
            // numbers included, is logged and left out while the rest of the curve is kept.
            const bool plain = numbers(k, 2, 2), tangents = numbers(k, 4, 4);
            if (!plain && !tangents) {
                log(name, "key " + std::to_string(i) + ": expected [time, value] or [time, value, in, out]");
                continue;
            }
            Curve::Key key{narrow(k[0]), narrow(k[1])};
            if (tangents) key = {key.time, key.value, narrow(k[2]), narrow(k[3]), true};
            keys.push_back(key);
        }
        const std::size_t given = keys.size();
        // The keys are copied into the step before the next statement moves them into the curve.
        if (s) {
            s->set = true;
            s->keys = keys;
        }
        v.setKeys(std::move(keys));
        // narrow turns a number beyond the float range into infinity, and setKeys drops such keys;
        // comparing the counts is how that is noticed here.
        if (v.keys().size() != given) log(name, "keys with a number out of range were dropped");
    }
    void visit(const char* name, const Template*& v) override {
        // Loading parses the other template but builds nothing of it, so two templates may refer
        // to each other through fields without endless recursion. Placing one inside the other is
        // a different matter, which placeTemplate checks.
        FieldStep* s = step(FieldStep::Kind::TemplateRef, name);
        if (auto* n = node(name)) {
            if (n->is_null()) v = nullptr;
            else if (!n->is_string())
                return wrongType(name, "a template path");
            else if (const Template* t = Resources::load(n->get<std::string>())) v = t;
            else
                return log(name, "no template '" + n->get<std::string>() + "'");
            // Cached templates stay where they are until the content root changes, which drops
            // this record with them.
            if (s) {
                s->set = true;
                s->resource = v;
            }
        }
    }
    void visit(const char* name, const Sprite*& v) override {
        FieldStep* s = step(FieldStep::Kind::SpriteRef, name);
        if (auto* n = node(name)) {
            if (n->is_null()) v = nullptr;
            else if (!n->is_string())
                return wrongType(name, "a sprite path");
            else if (const Sprite* sprite = Resources::loadSprite(n->get<std::string>()))
                v = sprite;
            else
                return log(name, "no sprite '" + n->get<std::string>() + "'");
            // The path is noted with the pointer so that stillCurrent can look it up again before
            // a replay. A field set to null has nothing to look up and adds no resource.
            if (s) noteResource(*s, v, v ? n->get<std::string>() : "");
        }
    }
    void visit(const char* name, const AudioClip*& v) override {
        FieldStep* s = step(FieldStep::Kind::ClipRef, name);
        if (auto* n = node(name)) {
            if (n->is_null()) v = nullptr;
            else if (!n->is_string())
                return wrongType(name, "an audio clip name");
            else if (const AudioClip* c = AudioClip::load(n->get<std::string>())) v = c;
            else
                return log(name, "no audio clip '" + n->get<std::string>() + "'");
            if (s) noteResource(*s, v, v ? n->get<std::string>() : "");
        }
    }
    bool beginRecord(const char* name) override {
        FieldStep* s = step(FieldStep::Kind::Record, name);
        const json* n = node(name);
        if (!n) return false;
        if (!n->is_object()) {
            wrongType(name, "an object");
            return false;
        }
        // The new frame makes the visits that follow look up their names inside this object. It is
        // taken off by endRecord, which may therefore be called only after this method returned
        // true.
        _stack.push_back({n, childPath(name), {}, true});
        if (s) s->set = true;
        return true;
    }
    void endRecord() override {
        step(FieldStep::Kind::EndRecord, nullptr);
        // A record has no reserved keys, so each one that was not visited is reported, before the
        // frame with the list of visited names is dropped.
        reportUnknown(_stack.back(), {});
        _stack.pop_back();
    }
    bool beginArray(const char* name, std::size_t& count) override {
        FieldStep* s = step(FieldStep::Kind::Array, name);
        const json* n = node(name);
        if (!n) return false;
        if (!n->is_array()) {
            wrongType(name, "an array");
            return false;
        }
        // The caller learns the length from the JSON and is expected to visit that many elements;
        // an absent or malformed array leaves count as it was.
        count = n->size();
        _stack.push_back({n, childPath(name), {}, false});
        if (s) {
            s->set = true;
            s->index = count;
        }
        return true;
    }
    void beginElement(std::size_t i) override {
        if (FieldStep* s = step(FieldStep::Kind::Element, nullptr)) s->index = i;
        Frame& arr = _stack.back();
        // An unnamed visit now reads the element itself. The frame does not count as an object
        // even when the element is one, so its named fields are reached by opening an unnamed
        // record first. The index must be below the count from beginArray, because operator[] on a
        // const json does not report a bad index.
        _stack.push_back({&(*arr.node)[i], arr.path + "[" + std::to_string(i) + "]", {}, false, true});
    }
    void endElement() override {
        step(FieldStep::Kind::EndElement, nullptr);
        _stack.pop_back();
    }
    void endArray() override {
        step(FieldStep::Kind::EndArray, nullptr);
        _stack.pop_back();
    }

private:
    // One level of the visit: the JSON it reads, the path shown in log lines and the keys asked
    // for so far.
    struct Frame {
        const json* node;
        std::string path;
        std::set<std::string> visited;
        bool isObject;
        bool isElement = false;
    };

    // Finds the value for a visit in the innermost frame. The key is marked as visited as soon as
    // it is found, before its type is looked at, so a malformed field gets one log line about its
    // type and not another one calling it unknown.
    const json* node(const char* name) {
        Frame& f = _stack.back();
        if (!name) return f.isElement ? f.node : nullptr;
        if (!f.isObject) return nullptr;
        auto it = f.node->find(name);
        if (it == f.node->end()) return nullptr;
        f.visited.insert(name);
        return &*it;
    }
    std::string childPath(const char* name) const {
        const Frame& f = _stack.back();
        // An unnamed visit belongs to the element it reads, so it reports the element's own path,
        // such as shots[2].
        return name ? f.path + "/" + name : f.path;
    }
    void log(const char* name, const std::string& what) { Debug::log(childPath(name) + ": " + what); }
    void wrongType(const char* name, const char* expected) { log(name, std::string("expected ") + expected); }
    void reportUnknown(const Frame& f, std::set<std::string> allowed) {
        if (!f.isObject) return;
        for (auto it = f.node->begin(); it != f.node->end(); ++it)
            if (!f.visited.count(it.key()) && !allowed.count(it.key()))
                Debug::log(locationOf(f) + ": unknown field '" + it.key() + "'");
    }
    static const std::string& locationOf(const Frame& f) { return f.path; }
    /// A JSON number as a float; infinity when it is beyond the float range (the caller drops it).
    static float narrow(const json& n) {
        const double d = n.get<double>();
        if (std::fabs(d) > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
        return static_cast<float>(d);
    }
    static bool numbers(const json& n, std::size_t lo, std::size_t hi) {
        // The size limits are inclusive: 3 and 4 accept a colour with or without alpha, while
        // equal limits ask for an exact length.
        if (!n.is_array() || n.size() < lo || n.size() > hi) return false;
        return std::all_of(n.begin(), n.end(), [](const json& e) { return e.is_number(); });
    }
    static bool parseHex(const std::string& s, Color& c) {
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        // Alpha starts at 255, so a colour with six digits comes out opaque.
        unsigned v[4] = {0, 0, 0, 255};
        // Each pair of digits starts at 1 + 2i. A text of 7 characters gives i = 0, 1, 2, and one
        // of 9 characters also i = 3, the alpha.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            try {
                v[i] = static_cast<unsigned>(std::stoul(s.substr(1 + i * 2, 2), nullptr, 16));
            } catch (...) {
                return false;
            }
        }
        c = Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
        return true;
    }
    // Understands three forms: an object with an integer id, which finds a living object in the
    // current world; a plain path; and an object whose ref is a path. Paths go through the
    // resolver given to the reader, so what they are relative to depends on the template or scene
    // being built. JSON null gives null without a log line, while a failed lookup logs one.
    GameObject* target(const char* name, const json& n) {
        if (n.is_null()) return nullptr;
        if (n.is_object() && n.contains("id") && n["id"].is_number_integer()) {
            World* w = World::current();
            GameObject* g = w ? w->findByInstanceId(n["id"].get<int>()) : nullptr;
            if (!g) log(name, "the referenced object no longer exists");
            return g;
        }
        std::string path;
        if (n.is_string()) path = n.get<std::string>();
        else if (n.is_object() && n.contains("ref") && n["ref"].is_string()) path = n["ref"].get<std::string>();
        else {
            wrongType(name, "a reference path");
            return nullptr;
        }
        GameObject* g = _resolve ? _resolve(path) : nullptr;
        if (!g) log(name, "no object at '" + path + "'");
        return g;
    }

    /// The step this call records; null when not recording.
    FieldStep* step(FieldStep::Kind kind, const char* name) {
        // The pointer leads into a vector and is valid only until the next step is added. The
        // visits therefore fill in their step before anything nested is visited.
        if (!_steps) return nullptr;
        FieldStep& s = _steps->emplace_back();
        s.kind = kind;
        s.named = name != nullptr;
        if (name) s.name = name;
        return &s;
    }
    void noteResource(FieldStep& s, const void* resource, const std::string& name) {
        s.set = true;
        s.resource = resource;
        // r.kind later decides whether the name is looked up among the sprites or the audio clips,
        // so only steps of those two kinds may be passed here.
        if (resource) _rec->out.resources.push_back({s.kind, name, resource});
    }

    std::vector<Frame> _stack;
    std::function<GameObject*(const std::string&)> _resolve;
    Recording* _rec = nullptr;
    std::vector<FieldStep>* _steps = nullptr;
};

// ----- Writing fields -----------------------------------------------------------------------

class JsonFieldWriter final : public FieldVisitor {
public:
    // The top of the stack is the JSON value being filled, at first the whole output object. The
    // raw pointers stay valid because a container grows only while none of its elements is open: a
    // new element is added after the last one was taken off the stack.
    explicit JsonFieldWriter(const GameObject* root) : _root(root) { _stack.push_back(&_out); }
    // Moves the result out, so it is to be called once, when visitFields has finished.
    json take() { return std::move(_out); }

    void visit(const char* name, bool& v) override { put(name, v); }
    void visit(const char* name, int& v) override { put(name, v); }
    void visit(const char* name, float& v) override { put(name, v); }
    void visit(const char* name, std::string& v) override { put(name, v); }
    void visit(const char* name, Vector2& v) override { put(name, json::array({v.x, v.y})); }
    void visit(const char* name, Vector3& v) override { put(name, json::array({v.x, v.y, v.z})); }
    void visit(const char* name, Quaternion& v) override {
        // Written as Euler angles because that is the only form in which JsonFieldReader accepts a
        // rotation.
        Vector3 e = Rotations::eulerAngles(v);
        put(name, json::array({e.x, e.y, e.z}));
    }
    void visit(const char* name, Color& v) override { put(name, json::array({v.r, v.g, v.b, v.a})); }
    void visit(const char* name, Ref<GameObject>& v) override { put(name, ref(v.get())); }
    void visit(const char* name, Ref<Transform>& v) override { put(name, ref(v ? v->gameObject() : nullptr)); }
    void visitComponent(const char* name, const std::function<bool(Component*)>&, const std::function<Component*()>& get,
                        const std::function<void(Component*)>&) override {
        // A component is written as a reference to its object; on reading, the type of the field
        // picks the component again.
        Component* c = get();
        put(name, ref(c ? c->gameObject() : nullptr));
    }
    void visit(const char* name, Curve& v) override {
        json keys = json::array();
        for (const Curve::Key& k : v.keys()) {
            if (k.hasTangents) keys.push_back(json::array({k.time, k.value, k.inTangent, k.outTangent}));
            else keys.push_back(json::array({k.time, k.value}));
        }
        put(name, std::move(keys));
    }
    // Resources are written by the name they are loaded with. An empty pointer becomes JSON null,
    // which the reader takes as clearing the field.
    void visit(const char* name, const Template*& v) override { put(name, v ? json(v->path()) : json()); }
    void visit(const char* name, const Sprite*& v) override { put(name, v ? json(v->path) : json()); }
    void visit(const char* name, const AudioClip*& v) override { put(name, v ? json(v->name) : json()); }
    bool beginRecord(const char* name) override {
        // Without a name the record takes the place of the current value, which is how an array
        // element becomes an object.
        json& slot = name ? (*_stack.back())[name] : *_stack.back();
        slot = json::object();
        _stack.push_back(&slot);
        return true;
    }
    void endRecord() override { _stack.pop_back(); }
    bool beginArray(const char* name, std::size_t&) override {
        json& slot = name ? (*_stack.back())[name] : *_stack.back();
        slot = json::array();
        _stack.push_back(&slot);
        return true;
    }
    void beginElement(std::size_t) override {
        // Adds a null placeholder and steps into it. The index is not used, so elements have to be
        // visited in ascending order.
        _stack.back()->push_back(json());
        _stack.push_back(&_stack.back()->back());
    }
    void endElement() override { _stack.pop_back(); }
    void endArray() override { _stack.pop_back(); }

private:
    void put(const char* name, json v) {
        if (name) (*_stack.back())[name] = std::move(v);
        else *_stack.back() = std::move(v);
    }
    json ref(const GameObject* g) const {
        if (!g) return json();
        // An object below the root is written as a path from it, so that in a copy the reference
        // leads to the copied object. Under a root Ship, the object Ship/Turret/Barrel becomes
        // "Turret/Barrel". Objects elsewhere are written by instance id and the copy refers to the
        // same living object.
        if (_root && g->transform()->isChildOf(_root->transform())) {
            std::string path;
            // Climbs from the object to the root and puts each name in front of those found so
            // far; the root's own name is left out.
            for (const Transform* t = g->transform(); t != _root->transform(); t = t->parent())
                path = path.empty() ? t->name() : t->name() + "/" + path;
            return json(path);
        }
        return json{{"id", g->getInstanceID()}};
    }
    json _out = json::object();
    std::vector<json*> _stack;
    const GameObject* _root;
};

// ----- Building objects ---------------------------------------------------------------------

const Template* loadTemplate(const std::string& path, bool logMissing);

// A component whose fields are still to be read. The node is a plain pointer, so the JSON has to
// stay in place until Builder::finish, while the Ref reads as null if the component is destroyed
// in the meantime.
struct PendingBinding {
    Ref<Component> component;
    const json* node;
    std::string where;
    std::function<GameObject*(const std::string&)> resolve;
    int root = -1; // when recording: the object the references start from
};

struct PendingActivity {
    GameObject* object;
    bool active;
};

// Builds objects from JSON in two passes. build creates the objects and components and only queues
// their fields and deactivations; finish then binds the fields, when each object a path can name
// exists, and deactivates last. Callers run both passes between beginConstruction and
// endConstruction. With rec set, the builder also notes its steps for a CompiledTemplate.
struct Builder {
    World& world;
    std::vector<PendingBinding> bindings;
    std::vector<PendingActivity> activity;
    std::vector<const Template*> building; // templates being built, outermost first
    int depth = 0;                          // objects being built, outermost first
    Recording* rec = nullptr;               // notes what the build does, for later builds to replay
    Transform* buildParent = nullptr;       // when recording: the parent the build was given
    std::vector<int> roots = {};            // when recording: the roots of the templates being built

    using Op = content::CompiledTemplate::Op;
    // Returns null when nothing is being recorded, so callers can guard the extra work with one
    // condition. The pointer is good only until another step is added.
    Op* note(Op::Kind kind, const GameObject* target) {
        if (!rec) return nullptr;
        Op& op = rec->out.ops.emplace_back();
        op.kind = kind;
        op.object = target ? rec->indexOf(target) : -1;
        return &op;
    }

    static std::string at(const std::string& file, const std::string& path) { return file + ": " + path; }

    /// The vector under `key`, `def` when absent; a malformed one is logged and ignored.
    static Vector3 vec(const json& n, const char* key, Vector3 def, const std::string& where) {
        auto it = n.find(key);
        if (it == n.end()) return def;
        if (!it->is_array() || it->size() != 3 ||
            !std::all_of(it->begin(), it->end(), [](auto& e) { return e.is_number(); })) {
            Debug::log(where + "/" + key + ": expected [x, y, z]");
            return def;
        }
        return Vector3(jsonFloat((*it)[0]), jsonFloat((*it)[1]), jsonFloat((*it)[2]));
    }

    /// The string under `key`, `def` when absent; any other type is logged and ignored.
    static std::string text(const json& n, const char* key, const std::string& def,
                            const std::string& where) {
        auto it = n.find(key);
        if (it == n.end()) return def;
        if (!it->is_string()) {
            Debug::log(where + "/" + key + ": expected a string");
            return def;
        }
        return it->get<std::string>();
    }

    /// The array under `key`, null when absent; any other type is logged and ignored.
    static const json* list(const json& n, const char* key, const std::string& where) {
        auto it = n.find(key);
        if (it == n.end()) return nullptr;
        if (!it->is_array()) {
            Debug::log(where + "/" + key + ": expected an array");
            return nullptr;
        }
        return &*it;
    }

    static void reportUnknown(const json& n, const std::set<std::string>& known, const std::string& where) {
        for (auto it = n.begin(); it != n.end(); ++it)
            if (!known.count(it.key())) Debug::log(where + ": unknown field '" + it.key() + "'");
    }

    void pose(GameObject& go, const json& n, const std::string& where, Op* op) {
        // Missing entries mean the origin, no rotation and scale 1, and they are written to the
        // transform in any case. The values also go into the Create step, so an object's own pose
        // needs no steps of its own.
        const Vector3 position = vec(n, "position", Vector3(0), where);
        go.transform()->setLocalPosition(position);
        const Quaternion rotation = Rotations::euler(vec(n, "rotation", Vector3(0), where));
        go.transform()->setLocalRotation(rotation);
        const Vector3 scale = vec(n, "scale", Vector3(1), where);
        go.transform()->setLocalScale(scale);
        if (op) {
            op->position = position;
            op->rotation = rotation;
            op->scale = scale;
        }
    }

    GameObject* build(const json& n, const std::string& file, const std::string& path, Transform* parent,
                      const std::function<GameObject*(const std::string&)>& resolve) {
        if (!n.is_object()) {
            Debug::log(at(file, path) + ": expected an object");
            return nullptr;
        }
        // depth also counts through placed templates, since placeTemplate comes back here by way
        // of buildTemplate. Objects at depth 0 to 99 are built; one that would be the 101st level
        // is skipped with its children.
        if (depth >= kMaxNesting) {
            Debug::log(at(file, path) + ": nested more than " + std::to_string(kMaxNesting) +
                       " objects deep; this object and its children are skipped");
            return nullptr;
        }
        ++depth;
        GameObject* go = buildNested(n, file, path, parent, resolve);
        --depth;
        return go;
    }

    GameObject* buildNested(const json& n, const std::string& file, const std::string& path, Transform* parent,
                            const std::function<GameObject*(const std::string&)>& resolve) {
        // A node that places a template goes a separate way, with its own list of allowed fields:
        // children, tag and layer are not read there.
        if (n.contains("template")) return placeTemplate(n, file, path, parent);
        std::string name = text(n, "name", "GameObject", at(file, path));
        GameObject* go = world.createGameObject(name);
        Op* made = nullptr;
        if (rec) {
            // made stays valid through the call of pose below because no other step is added
            // before it; after that, adding components can move the list.
            made = &rec->out.ops.emplace_back();
            made->kind = Op::Kind::Create;
            made->object = rec->parentIndex(parent, buildParent);
            made->text = name;
            rec->objects.push_back(go);
        }
        // The parent is set before the pose because position, rotation and scale in the JSON are
        // relative to it.
        if (parent) go->transform()->setParent(parent, false);
        if (auto it = n.find("tag"); it != n.end() && it->is_string()) {
            go->setTag(it->get<std::string>());
            if (made) {
                made->hasTag = true;
                made->tag = it->get<std::string>();
            }
        }
        if (auto it = n.find("layer"); it != n.end()) {
            // Layers are given by name. A number or an unknown name gives -1, which is logged and
            // leaves the object on the layer it was created with.
            int layer = it->is_string() ? LayerMask::nameToLayer(it->get<std::string>()) : -1;
            if (layer < 0) Debug::log(at(file, path) + "/layer: unknown layer " + describeValue(*it));
            else go->setLayer(layer);
            if (made && layer >= 0) {
                made->layer = layer;
                made->layerName = it->get<std::string>();
            }
        }
        pose(*go, n, at(file, path), made);
        static const std::set<std::string> known = {"name", "tag", "layer", "active", "position",
                                                    "rotation", "scale", "components", "children"};
        reportUnknown(n, known, at(file, path));
        if (const json* comps = list(n, "components", at(file, path))) {
            for (std::size_t i = 0; i < comps->size(); ++i) {
                const json& cn = (*comps)[i];
                std::string cpath = path + "/components[" + std::to_string(i) + "]";
                std::string type;
                if (auto ty = cn.find("type"); ty != cn.end())
                    type = ty->is_string() ? ty->get<std::string>() : describeValue(*ty);
                const ComponentType* t = ComponentRegistry::find(type);
                // A type registered without a create function cannot be made from content and is
                // treated like an unknown one; the remaining components are still built.
                if (!t || !t->create) {
                    Debug::log(at(file, cpath) + ": unknown component type '" + type + "'");
                    continue;
                }
                Component* c = t->create(*go);
                // Before awake: a component that starts disabled never sees onEnable.
                const bool disabled = [&] {
                    auto en = cn.find("enabled");
                    return en != cn.end() && en->is_boolean() && !en->get<bool>();
                }();
                if (disabled) c->setEnabled(false);
                if (Op* op = note(Op::Kind::AddComponent, go)) {
                    op->text = type;
                    op->type = t;
                    op->disabled = disabled;
                }
                // The fields are only queued, because their references may name children that do
                // not exist yet. roots.back() is the root of the innermost template being built,
                // the object its reference paths start from.
                bindings.push_back({Ref<Component>(c), &cn, at(file, cpath + "(" + type + ")"), resolve,
                                    rec ? roots.back() : -1});
            }
        }
        // Children are built after the components of their parent, each with its place added to
        // the path, which gives log lines such as Ship/children[0]/components[1].
        if (const json* kids = list(n, "children", at(file, path))) {
            for (std::size_t i = 0; i < kids->size(); ++i)
                build((*kids)[i], file, path + "/children[" + std::to_string(i) + "]", go->transform(),
                      resolve);
        }
        // Only an explicit false is queued, and children queue before their parent because this
        // comes after the loop over them. Deactivation waits until the fields have been bound.
        if (auto it = n.find("active"); it != n.end() && it->is_boolean() && !it->get<bool>())
            activity.push_back({go, false});
        return go;
    }

    GameObject* placeTemplate(const json& n, const std::string& file, const std::string& path, Transform* parent) {
        const std::string where = at(file, path);
        static const std::set<std::string> known = {"template", "name",  "position",  "rotation",
                                                    "scale",    "active", "components"};
        reportUnknown(n, known, where);
        if (!n["template"].is_string()) {
            Debug::log(where + "/template: expected a template path");
            return nullptr;
        }
        std::string tpath = n["template"].get<std::string>();
        // This line names the file and the place in it; the resource lookup stays quiet.
        const Template* t = loadTemplate(tpath, false);
        if (!t) {
            Debug::log(where + ": no template '" + tpath + "'");
            return nullptr;
        }
        // If A places B and B places A, A is still in the list when B asks for it and the
        // placement is refused. Placing the same template twice side by side is allowed, as it
        // leaves the list when its build ends. Comparing addresses is enough because a cached
        // template has one address.
        if (std::find(building.begin(), building.end(), t) != building.end()) {
            Debug::log(where + ": template '" + tpath + "' would contain itself");
            return nullptr;
        }
        GameObject* go = buildTemplate(*t, parent);
        if (!go) return nullptr;
        // Only the keys that are present change the built root; with no entry the template's own
        // name and pose remain. A malformed vector falls back to the present value.
        if (n.contains("name")) {
            go->setName(text(n, "name", go->name(), where));
            if (Op* op = note(Op::Kind::Rename, go)) op->text = go->name();
        }
        Transform* tr = go->transform();
        if (n.contains("position")) {
            const Vector3 position = vec(n, "position", tr->localPosition(), where);
            tr->setLocalPosition(position);
            if (Op* op = note(Op::Kind::Move, go)) op->position = position;
        }
        if (n.contains("rotation")) {
            const Quaternion rotation = Rotations::euler(vec(n, "rotation", tr->localEulerAngles(), where));
            tr->setLocalRotation(rotation);
            if (Op* op = note(Op::Kind::Turn, go)) op->rotation = rotation;
        }
        if (n.contains("scale")) {
            const Vector3 scale = vec(n, "scale", tr->localScale(), where);
            tr->setLocalScale(scale);
            if (Op* op = note(Op::Kind::Resize, go)) op->scale = scale;
        }
        if (auto it = n.find("active"); it != n.end() && it->is_boolean() && !it->get<bool>())
            activity.push_back({go, false});
        // Queued after the bindings of the template itself, so finish applies these values later.
        overrideFields(n, where, *go);
        return go;
    }

    /// A placed template's "components": field values bound over those of the template's own
    /// components of the same type on its root (after them, so they win); references are paths
    /// from the placed root.
    void overrideFields(const json& n, const std::string& where, GameObject& go) {
        const json* comps = list(n, "components", where);
        if (!comps) return;
        // Held through a Ref, so that the resolver gives null and does not touch a destroyed
        // object if the root is gone when the fields are bound.
        Ref<GameObject> root(&go);
        auto resolve = [root](const std::string& path) -> GameObject* {
            GameObject* r = root.get();
            if (!r) return nullptr;
            if (path.empty() || path == ".") return r;
            Transform* tr = r->transform()->find(path);
            return tr ? tr->gameObject() : nullptr;
        };
        for (std::size_t i = 0; i < comps->size(); ++i) {
            const json& cn = (*comps)[i];
            const std::string cwhere = where + "/components[" + std::to_string(i) + "]";
            auto ty = cn.find("type");
            const std::string type = ty != cn.end() && ty->is_string() ? ty->get<std::string>() : "";
            Component* target = nullptr;
            for (Component* c : go.getComponents<Component>())
                if (c->type().name == type) {
                    target = c;
                    break;
                }
            // A placed template can change fields of components that exist on its root but cannot
            // gain new ones here.
            if (!target) {
                Debug::log(cwhere + ": the template has no component '" + type + "' to set");
                continue;
            }
            bindings.push_back({Ref<Component>(target), &cn, cwhere + "(" + type + ")", resolve,
                                rec ? rec->indexOf(&go) : -1});
        }
    }

    GameObject* buildTemplate(const Template& t, Transform* parent) {
        // The resolver has to be handed out before the root exists, so it reads the root through a
        // shared holder that is filled in once the build returns. That is early enough because
        // paths are resolved in finish, not while building.
        auto rootHolder = std::make_shared<GameObject*>(nullptr);
        auto resolve = [rootHolder](const std::string& path) -> GameObject* {
            GameObject* root = *rootHolder;
            if (!root) return nullptr;
            if (path.empty() || path == ".") return root;
            Transform* tr = root->transform()->find(path);
            return tr ? tr->gameObject() : nullptr;
        };
        building.push_back(&t);
        // The next object to be made will be the root, so the present count is its number: with 3
        // objects already made it becomes object 3. This also holds when the root node itself
        // places another template.
        if (rec) roots.push_back(static_cast<int>(rec->objects.size())); // the root is made first
        GameObject* go = build(t.data().root, t.data().file, t.name(), parent, resolve);
        if (rec) roots.pop_back();
        building.pop_back();
        *rootHolder = go;
        if (go) {
            // When the root is itself a placed template, the inner call has set its hash before
            // and the outer template's hash replaces it.
            go->setTemplateHash(t.hashCode());
            if (Op* op = note(Op::Kind::SetHash, go)) op->hash = t.hashCode();
        }
        return go;
    }

    void finish() {
        for (auto& b : bindings) {
            Component* c = b.component.get();
            // The component was destroyed between its creation and now. There is nothing to bind,
            // and a replay could not count on the same outcome, so the recording is given up.
            if (!c) {
                if (rec) rec->failed = true;
                continue;
            }
            if (!rec) {
                content::bindFields(*c, *b.node, b.where, b.resolve);
                continue;
            }
            // From here on this does the work of content::bindFields with a recorder attached, and
            // notes where the component sits so that a replay can find it without a lookup by
            // type.
            GameObject* owner = c->gameObject();
            const auto& parts = owner->components();
            const auto at =
                std::find_if(parts.begin(), parts.end(), [c](const auto& p) { return p.get() == c; });
            content::CompiledTemplate::Binding& kept = rec->out.bindings.emplace_back();
            kept.object = rec->indexOf(owner);
            kept.component = static_cast<std::size_t>(at - parts.begin());
            kept.type = &c->type();
            kept.node = b.node;
            kept.where = b.where;
            kept.root = b.root;
            // Without a position on its object or a root to resolve paths from, the component
            // could not be found or read again in a replay.
            if (at == parts.end() || b.root < 0) rec->failed = true;
            JsonFieldReader reader(*b.node, b.where, b.resolve);
            reader.record(*rec, kept.steps);
            c->visitFields(reader);
            reader.finish({"type", "enabled"});
        }
        // Runs after all bindings, including those of placed templates, in the order in which the
        // nodes were finished.
        for (auto& a : activity) {
            a.object->setActive(a.active);
            if (rec) rec->out.activity.push_back({rec->indexOf(a.object), a.active});
        }
    }
};

/// Object paths from `root`, as a template's references are.
std::function<GameObject*(const std::string&)> resolverFrom(GameObject* root) {
    // Used when a replay has to go back to the JSON. The Ref makes paths resolve to null once the
    // root has been destroyed.
    return [ref = Ref<GameObject>(root)](const std::string& path) -> GameObject* {
        GameObject* r = ref.get();
        if (!r) return nullptr;
        if (path.empty() || path == ".") return r;
        Transform* tr = r->transform()->find(path);
        return tr ? tr->gameObject() : nullptr;
    };
}

/// Replays what a component's fields did when its template was read: the same calls must come in
/// the same order, each given the value reading the JSON gave it then.
class RecordedFieldReader final : public FieldVisitor {
public:
    RecordedFieldReader(const std::vector<FieldStep>& steps, const std::vector<GameObject*>& objects)
        : _steps(steps), _objects(objects) {}

    /// Every call met the step it expected, and every step was met.
    bool matched() const { return _ok && _next == _steps.size(); }

    void visit(const char* name, bool& v) override { take(FieldStep::Kind::Bool, name, v, &FieldStep::flag); }
    void visit(const char* name, int& v) override { take(FieldStep::Kind::Int, name, v, &FieldStep::whole); }
    void visit(const char* name, float& v) override {
        take(FieldStep::Kind::Float, name, v, &FieldStep::number);
    }
    void visit(const char* name, std::string& v) override {
        take(FieldStep::Kind::Text, name, v, &FieldStep::text);
    }
    void visit(const char* name, Vector2& v) override {
        take(FieldStep::Kind::Pair, name, v, &FieldStep::pair);
    }
    void visit(const char* name, Vector3& v) override {
        take(FieldStep::Kind::Triple, name, v, &FieldStep::triple);
    }
    void visit(const char* name, Quaternion& v) override {
        take(FieldStep::Kind::Rotation, name, v, &FieldStep::rotation);
    }
    void visit(const char* name, Color& v) override {
        take(FieldStep::Kind::Tint, name, v, &FieldStep::tint);
    }
    void visit(const char* name, Ref<GameObject>& v) override {
        // A step that is not set stands for a field that was absent in the JSON, so the component
        // keeps its default, as it did in the first build.
        if (const FieldStep* s = step(FieldStep::Kind::Object, name); s && s->set) v = object(*s);
    }
    void visit(const char* name, Ref<Transform>& v) override {
        if (const FieldStep* s = step(FieldStep::Kind::Place, name); s && s->set) {
            GameObject* g = object(*s);
            v = g ? g->transform() : nullptr;
        }
    }
    void visitComponent(const char* name, const std::function<bool(Component*)>& accepts,
                        const std::function<Component*()>&,
                        const std::function<void(Component*)>& set) override {
        const FieldStep* s = step(FieldStep::Kind::Part, name);
        if (!s || !s->set) return;
        GameObject* g = object(*s);
        if (!g) return set(nullptr);
        const auto& parts = g->components();
        // The position was right for the object recorded; if the component there is missing or
        // does not fit the field now, the mismatch sends the whole component back to the JSON.
        if (s->index >= parts.size() || !accepts(parts[s->index].get())) {
            _ok = false;
            return;
        }
        set(parts[s->index].get());
    }
    void visit(const char* name, Curve& v) override {
        if (const FieldStep* s = step(FieldStep::Kind::Keys, name); s && s->set) v.setKeys(s->keys);
    }
    void visit(const char* name, const Template*& v) override {
        takeResource(FieldStep::Kind::TemplateRef, name, v);
    }
    void visit(const char* name, const Sprite*& v) override {
        takeResource(FieldStep::Kind::SpriteRef, name, v);
    }
    void visit(const char* name, const AudioClip*& v) override {
        takeResource(FieldStep::Kind::ClipRef, name, v);
    }
    bool beginRecord(const char* name) override {
        const FieldStep* s = step(FieldStep::Kind::Record, name);
        // Gives the same answer as the first build, so the component takes the same branch and
        // visits the same inner fields; a record that was absent is skipped here too.
        return s && s->set;
    }
    void endRecord() override { step(FieldStep::Kind::EndRecord, nullptr); }
    bool beginArray(const char* name, std::size_t& count) override {
        const FieldStep* s = step(FieldStep::Kind::Array, name);
        if (!s || !s->set) return false;
        // The recorded length takes the place of the JSON array's size, and the component sizes
        // its own array from it.
        count = s->index;
        return true;
    }
    void beginElement(std::size_t i) override {
        if (const FieldStep* s = step(FieldStep::Kind::Element, nullptr); s && s->index != i) _ok = false;
    }
    void endElement() override { step(FieldStep::Kind::EndElement, nullptr); }
    void endArray() override { step(FieldStep::Kind::EndArray, nullptr); }

private:
    /// The next step, when it is the one this call should meet; after a mismatch nothing is set.
    /// A plain value: the recorded one, when the JSON assigned it.
    template <class T> void take(FieldStep::Kind kind, const char* name, T& v, T FieldStep::*recorded) {
        if (const FieldStep* s = step(kind, name); s && s->set) v = s->*recorded;
    }
    template <class T> void takeResource(FieldStep::Kind kind, const char* name, const T*& v) {
        if (const FieldStep* s = step(kind, name); s && s->set) v = static_cast<const T*>(s->resource);
    }
    // Hands out the steps one by one and checks kind and name on the way. The first mismatch
    // clears _ok for good and each later visit gets null, so no value lands in the wrong field.
    // Values set before that remain until replay reads the component from the JSON again.
    const FieldStep* step(FieldStep::Kind kind, const char* name) {
        if (!_ok) return nullptr;
        if (_next >= _steps.size()) {
            _ok = false;
            return nullptr;
        }
        const FieldStep& s = _steps[_next];
        if (s.kind != kind || s.named != (name != nullptr) || (name && s.name != name)) {
            _ok = false;
            return nullptr;
        }
        ++_next;
        return &s;
    }
    GameObject* object(const FieldStep& s) const {
        // A number of -1 is a reference that was explicitly null; others index the objects made by
        // this replay, not those of the recording.
        return s.object >= 0 ? _objects[static_cast<std::size_t>(s.object)] : nullptr;
    }

    // Both lists are held by reference and have to outlive the reader. objects must already be
    // complete, because steps may refer to any object of the tree.
    const std::vector<FieldStep>& _steps;
    const std::vector<GameObject*>& _objects;
    std::size_t _next = 0;
    bool _ok = true;
};

using content::CompiledTemplate;

/// Whether what the record looked up by name still finds the same things (component types and
/// layers by name, sprites and clips that can be replaced).
bool stillCurrent(const CompiledTemplate& compiled) {
    // While the registry's generation is unchanged, the component types need no lookup. Layers
    // have no such counter and are compared on each call.
    const bool sameTypes = compiled.registryGeneration == ComponentRegistry::generation();
    for (const CompiledTemplate::Op& op : compiled.ops) {
        if (!sameTypes && op.kind == CompiledTemplate::Op::Kind::AddComponent &&
            ComponentRegistry::find(op.text) != op.type)
            return false;
        if (op.kind == CompiledTemplate::Op::Kind::Create && op.layer >= 0 &&
            LayerMask::nameToLayer(op.layerName) != op.layer)
            return false;
    }
    // Reached only when each type was found unchanged, so the next call can skip the lookups by
    // name even if the registry had moved on.
    compiled.registryGeneration = ComponentRegistry::generation();
    for (const CompiledTemplate::Resource& r : compiled.resources) {
        // The list holds sprites and clips only, so what is not a sprite is looked up as a clip.
        const void* now = r.kind == FieldStep::Kind::SpriteRef
                              ? static_cast<const void*>(Resources::loadSprite(r.name))
                              : static_cast<const void*>(AudioClip::load(r.name));
        // Sprites are owned by the cache, and replacing one destroys the old object; building from
        // a record with the old pointer would put a dangling one into a component.
        if (now != r.pointer) return false;
    }
    return true;
}

/// Builds a template's tree again from what its first build recorded. False in `exact` when a
/// component's fields did not visit as recorded: that component was then read from the JSON.
GameObject* replay(World& world, const CompiledTemplate& compiled, Transform* parent, bool& exact) {
    using Kind = CompiledTemplate::Op::Kind;
    // Filled by Create steps alone, in recorded order, so the object numbers in the steps,
    // bindings and activity can be used as indexes without a search.
    std::vector<GameObject*> objects;
    objects.reserve(compiled.objectCount);
    for (const CompiledTemplate::Op& op : compiled.ops) {
        if (op.kind == Kind::Create) {
            GameObject* go = world.createGameObject(op.text);
            objects.push_back(go);
            // A parent is created before its children, so its entry exists already. The steps for
            // parent, tag, layer and pose follow the order used by buildNested.
            Transform* up =
                op.object >= 0 ? objects[static_cast<std::size_t>(op.object)]->transform() : parent;
            Transform* tr = go->transform();
            if (up) tr->setParent(up, false);
            if (op.hasTag) go->setTag(op.tag);
            if (op.layer >= 0) go->setLayer(op.layer);
            tr->setLocalPosition(op.position);
            tr->setLocalRotation(op.rotation);
            tr->setLocalScale(op.scale);
            continue;
        }
        GameObject& go = *objects[static_cast<std::size_t>(op.object)];
        switch (op.kind) {
        case Kind::AddComponent:
            // Disabled right after creation, while construction is still open, as in the first
            // build.
            if (Component* c = op.type->create(go); op.disabled) c->setEnabled(false);
            break;
        case Kind::SetHash:
            go.setTemplateHash(op.hash);
            break;
        case Kind::Rename:
            go.setName(op.text);
            break;
        case Kind::Move:
            go.transform()->setLocalPosition(op.position);
            break;
        case Kind::Turn:
            go.transform()->setLocalRotation(op.rotation);
            break;
        case Kind::Resize:
            go.transform()->setLocalScale(op.scale);
            break;
        // Handled before the switch; listed so that the switch names each kind.
        case Kind::Create:
            break;
        }
    }
    // Starts only after the last step, when references to objects later in the tree can be filled
    // in.
    for (const CompiledTemplate::Binding& b : compiled.bindings) {
        const auto& parts = objects[static_cast<std::size_t>(b.object)]->components();
        Component* c = b.component < parts.size() ? parts[b.component].get() : nullptr;
        if (!c || &c->type() != b.type) {
            exact = false;
            continue;
        }
        // Each binding gets a fresh reader, so a mismatch in one component does not affect the
        // next.
        RecordedFieldReader reader(b.steps, objects);
        c->visitFields(reader);
        if (reader.matched()) continue;
        // Read what the record could not give, as the first build did.
        exact = false;
        content::bindFields(*c, *b.node, b.where, resolverFrom(objects[static_cast<std::size_t>(b.root)]));
    }
    for (const CompiledTemplate::Activity& a : compiled.activity)
        objects[static_cast<std::size_t>(a.object)]->setActive(a.active);
    // The root is the first object created, which instantiateTemplate checks before it keeps a
    // record.
    return objects.empty() ? nullptr : objects.front();
}

} // namespace

namespace content {

bool readJsonFile(const std::string& path, json& out) {
    std::ifstream in(path, std::ios::binary);
    // Opened in binary mode, so the bytes reach the parser without line ending conversion. On each
    // failure path out keeps its old value and the reason has been logged.
    if (!in) {
        Debug::log(path + ": cannot be read");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parseJson(ss.str(), path, out);
}

bool parseJson(const std::string& text, const std::string& where, json& out) {
    // Counted on the raw text, because a document this deep has to be turned away before the
    // parser builds a tree that later has to be walked recursively.
    if (nestingDepth(text) > kMaxJsonNesting) {
        Debug::log(where + ": nested deeper than " + std::to_string(kMaxJsonNesting) + " levels; not read");
        return false;
    }
    try {
        // The third argument makes the parser throw on bad input, which the handler turns into a
        // log line and false; the last one lets content files contain comments.
        out = json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        Debug::log(where + ": does not parse: " + e.what());
        return false;
    }
    return true;
}

void bindFields(Component& c, const json& node, const std::string& where,
                const std::function<GameObject*(const std::string&)>& resolve) {
    JsonFieldReader reader(node, where, resolve);
    c.visitFields(reader);
    // type and enabled sit in the same node but belong to the builder, so they are not reported as
    // unknown fields.
    reader.finish({"type", "enabled"});
}

GameObject* instantiateTemplateFromJson(World& world, const Template& t, Transform* parent) {
    // The bracket stays open until the fields are bound and deactivations are done, so that no
    // component wakes with half of its values.
    world.beginConstruction();
    Builder b{world, {}, {}, {}};
    GameObject* go = b.buildTemplate(t, parent);
    b.finish();
    world.endConstruction();
    return go;
}

// Shells, smoke and explosions are made from their templates many times a second in a battle;
// reading the JSON each time (names looked up, strings built for log lines that never come) was
// most of what making one cost. The first build of a cached template records what it does; later
// builds replay that. A build that logged anything is never recorded, so replays log nothing.
GameObject* instantiateTemplate(World& world, const Template& t, Transform* parent) {
    const Template::Data& data = t.data();
    // A stale record is thrown away and readEveryTime is left alone, so this same call goes on to
    // record a new one.
    if (data.compiled && !stillCurrent(*data.compiled)) data.compiled.reset();
    // The local shared_ptr keeps the record alive through the replay, even if something run by it
    // causes data.compiled to be reset.
    if (const std::shared_ptr<const CompiledTemplate> compiled = data.compiled) {
        world.beginConstruction();
        bool exact = true;
        GameObject* go = replay(world, *compiled, parent, exact);
        if (!exact) { // a component that visits its fields differently each time: read the JSON
            data.compiled.reset();
            data.readEveryTime = true;
        }
        world.endConstruction();
        return go;
    }
    // Templates outside the cache are built from the JSON and not recorded: a record points into
    // that JSON, and the template copyObject makes is gone after one use.
    if (!data.cached || data.readEveryTime) return instantiateTemplateFromJson(world, t, parent);
    world.beginConstruction();
    Recording rec;
    // Counts the log lines written during the build. The counter is atomic because a scene may be
    // read, and may log, on another thread at the same time, and shared so that the listener
    // cannot outlive it.
    auto logged = std::make_shared<std::atomic<int>>(0);
    const int listener = Debug::addListener([logged](const std::string&) { ++*logged; });
    Builder b{world, {}, {}, {}};
    b.rec = &rec;
    b.buildParent = parent;
    GameObject* go = b.buildTemplate(t, parent);
    b.finish();
    Debug::removeListener(listener);
    // The record is kept only if the build made a root, met nothing unrepeatable, logged nothing
    // and made the root first. The last condition matters because replay returns its first object
    // as the root.
    if (go && !rec.failed && *logged == 0 && rec.objects.front() == go) {
        rec.out.objectCount = rec.objects.size();
        rec.out.registryGeneration = ComponentRegistry::generation();
        data.compiled = std::make_shared<const CompiledTemplate>(std::move(rec.out));
    } else {
        // Keeps later builds from trying to record again and failing in the same way;
        // unloadUnusedAssets clears it.
        data.readEveryTime = true;
    }
    world.endConstruction();
    return go;
}

void instantiateScene(World& world, const SceneData& scene) {
    world.beginConstruction();
    Builder b{world, {}, {}, {}};
    std::vector<GameObject*> roots;
    auto resolve = [&roots](const std::string& path) -> GameObject* {
        // The first part of a scene path names a root and the rest is searched below it:
        // Hangar/Door/Handle looks for Door/Handle under Hangar.
        auto slash = path.find('/');
        std::string head = path.substr(0, slash);
        for (GameObject* r : roots) {
            // A root that could not be built is null and is passed over. Several roots may share a
            // name, so when one lacks the rest of the path the search goes on to the next.
            if (!r || r->name() != head) continue;
            if (slash == std::string::npos) return r;
            if (Transform* t = r->transform()->find(path.substr(slash + 1))) return t->gameObject();
        }
        return nullptr;
    };
    static const json noObjects = json::array();
    // A scene without objects is allowed and builds nothing, while objects of another type are
    // logged.
    auto found = scene.root.find("objects");
    const json& objs = found != scene.root.end() ? *found : noObjects; // a reference: scenes are big
    if (!objs.is_array()) Debug::log(scene.file + ": objects: expected an array");
    else
        for (std::size_t i = 0; i < objs.size(); ++i)
            roots.push_back(b.build(objs[i], scene.file, "objects[" + std::to_string(i) + "]", nullptr, resolve));
    // One call for the whole scene, after the last root was built, so that fields in the first
    // root can refer to objects in the last.
    b.finish();
    world.endConstruction();
}

json dumpFields(Component& c, const GameObject* root) {
    // The root decides how references are written: as paths for objects below it, as instance ids
    // for the others.
    JsonFieldWriter w(root);
    c.visitFields(w);
    return w.take();
}

GameObject* copyObject(World& world, GameObject& original) {
    // Describe the tree as a template node, then build it like content.
    std::function<json(GameObject&)> describe = [&](GameObject& g) {
        json n;
        n["name"] = g.name();
        n["tag"] = g.tag();
        // A layer without a name is left out, since an empty name would be logged as unknown when
        // the copy is built.
        std::string layer = LayerMask::layerToName(g.layer());
        if (!layer.empty()) n["layer"] = layer;
        n["active"] = g.activeSelf();
        Vector3 p = g.transform()->localPosition(), s = g.transform()->localScale();
        Vector3 e = g.transform()->localEulerAngles();
        n["position"] = json::array({p.x, p.y, p.z});
        n["rotation"] = json::array({e.x, e.y, e.z});
        n["scale"] = json::array({s.x, s.y, s.z});
        json comps = json::array();
        for (auto& c : g.components()) {
            // Components already destroyed do not belong in the copy; nor does an entry whose type
            // is only the base, Component.
            if (!c->isAlive() || c->type().name == "Component") continue;
            // The root passed is the original of the whole copy and not g, because the builder
            // resolves all paths of a template from the template's root.
            json cn = dumpFields(*c, &original);
            // Added after the fields, so these two keys have the meaning the builder expects
            // whatever the component wrote.
            cn["type"] = c->type().name;
            if (!c->enabled()) cn["enabled"] = false;
            comps.push_back(std::move(cn));
        }
        n["components"] = std::move(comps);
        json kids = json::array();
        // Recurses in the order of the children, so the copy has the same order.
        for (Transform* ch : g.transform()->children()) kids.push_back(describe(*ch->gameObject()));
        n["children"] = std::move(kids);
        return n;
    };
    auto data = std::make_shared<Template::Data>();
    data->file = "copy of " + original.name();
    data->root = describe(original);
    Template t("", data);
    // The template and its JSON live only in this function. That is long enough, because the
    // queued nodes are read before instantiateTemplate returns. cached stays unset, so no record
    // is made.
    GameObject* go = instantiateTemplate(world, t, nullptr);
    // The build gave the copy a hash made from the text "copy of ..."; it is replaced so that the
    // copy counts as coming from the same template as the original.
    if (go) go->setTemplateHash(original.templateHash());
    return go;
}

} // namespace content

// ----- Templates and resources --------------------------------------------------------------

Template::Template(std::string path, std::shared_ptr<const Data> data) : _path(std::move(path)), _data(std::move(data)) {}
Template::~Template() = default;

const std::string& Template::name() const {
    // The method returns a reference, so the fallback has to outlive the call; a name found in the
    // JSON is likewise returned in place, valid as long as the template.
    static const std::string fallback = "GameObject";
    auto it = _data->root.find("name");
    if (it != _data->root.end() && it->is_string()) return it->get_ref<const std::string&>();
    return fallback;
}

// std::hash may differ between programs and libraries, so the value is for comparisons within a
// run and not for saving.
int Template::hashCode() const { return static_cast<int>(std::hash<std::string>{}(_path.empty() ? _data->file : _path)); }

namespace {
// The mutex guards the maps. Templates and sprites are held by unique_ptr, so their addresses stay
// the same when a map grows, and the pointers handed out remain good until the entry is replaced
// or cleared.
struct ResourceCache {
    std::mutex mutex;
    std::string root;
    std::unordered_map<std::string, std::unique_ptr<Template>> templates;
    std::set<std::string> missingTemplates;
    std::unordered_map<std::string, std::unique_ptr<Sprite>> sprites;
};
ResourceCache& cache() {
    static ResourceCache c;
    // The root is chosen on first use: the environment variable wins over the directory set at
    // build time, and content in the working directory is the last resort. A root given to
    // setContentRoot earlier on is replaced by that call, not here.
    if (c.root.empty()) {
        const char* env = std::getenv("IRONWAKE_CONTENT");
#ifdef IRONWAKE_DEFAULT_CONTENT_DIR
        c.root = env ? env : IRONWAKE_DEFAULT_CONTENT_DIR;
#else
        c.root = env ? env : "content";
#endif
    }
    return c;
}

/// The longest file name the file systems we run on take, in bytes.
constexpr std::size_t kMaxFileName = 255;
/// Room for the ".json" that follows a content name.
constexpr std::size_t kMaxContentName = kMaxFileName - 5;

bool safeResourcePath(const std::string& p) {
    // Paths name content, never escape it.
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string::npos) return false;
    // Only a part that is exactly .. is refused; a name such as a..b passes. The length is checked
    // for each part because the limit applies to one name and not to the path: 250 bytes plus
    // .json make 255.
    for (const auto& part : fs::path(p)) {
        if (part == "..") return false;
        if (part.native().size() > kMaxContentName) {
            Debug::log("Resources: the name '" + p.substr(0, 40) + "...' is longer than " +
                       std::to_string(kMaxContentName) + " bytes; refused");
            return false;
        }
    }
    return true;
}

/// Never throws: a name the file system refuses reads as absent.
bool fileExists(const std::string& file) {
    std::error_code error;
    // The overload with an error code gives false where the other one would throw.
    return fs::is_regular_file(file, error);
}
} // namespace

const Template* Resources::load(const std::string& path) { return loadTemplate(path, true); }

namespace {
const Template* loadTemplate(const std::string& path, bool logMissing) {
    ResourceCache& c = cache();
    // Held through the reading of the file, so two threads cannot load the same template twice.
    // The mutex is not recursive: nothing called from here may load a template or sprite.
    std::lock_guard lock(c.mutex);
    if (auto it = c.templates.find(path); it != c.templates.end()) return it->second.get();
    // A path that failed once, for whatever reason, stays failed without another look at the disk
    // until unloadUnusedAssets or setContentRoot clears the list.
    if (c.missingTemplates.count(path)) return nullptr;
    if (!safeResourcePath(path)) {
        if (logMissing) Debug::log("Resources: bad template path '" + path + "'");
        c.missingTemplates.insert(path);
        return nullptr;
    }
    std::string file = c.root + "/templates/" + path + ".json";
    if (!fileExists(file)) {
        if (logMissing) Debug::log("Resources: no template '" + path + "' (" + file + ")");
        c.missingTemplates.insert(path);
        return nullptr;
    }
    auto data = std::make_shared<Template::Data>();
    data->file = file;
    // Marks the data as living in the cache, which is the condition for instantiateTemplate to
    // record its first build.
    data->cached = true;
    // A file that does not parse has had its line already.
    bool parsed = content::readJsonFile(file, data->root);
    if (!parsed || !data->root.is_object()) {
        if (parsed) Debug::log(file + ": a template is one object");
        c.missingTemplates.insert(path);
        return nullptr;
    }
    auto t = std::make_unique<Template>(path, data);
    const Template* out = t.get();
    c.templates[path] = std::move(t);
    return out;
}
} // namespace

namespace {
std::unique_ptr<Sprite> spriteFromRecipe(const std::string& path, const json& r);
}

const Sprite* Resources::loadSprite(const std::string& path) {
    ResourceCache& c = cache();
    {
        // The lock covers only the map and is released while the file is read. In contrast to
        // templates, a failure is not remembered, so a sprite that appears later is found by the
        // next call.
        std::lock_guard lock(c.mutex);
        if (auto it = c.sprites.find(path); it != c.sprites.end()) return it->second.get();
    }
    if (!safeResourcePath(path)) return nullptr;
    std::string file = c.root + "/sprites/" + path + ".json";
    if (!fileExists(file)) return nullptr;
    json r;
    if (!content::readJsonFile(file, r)) return nullptr;
    std::unique_ptr<Sprite> s;
    // The recipe is read with typed lookups that throw when a value has the wrong type, for
    // example a width given as text; that makes the file unusable but must not end the program.
    try {
        s = spriteFromRecipe(path, r);
    } catch (const json::exception& e) {
        Debug::log(file + ": " + e.what());
        return nullptr;
    }
    if (!s) {
        Debug::log(file + ": not a sprite recipe");
        return nullptr;
    }
    std::lock_guard lock(c.mutex);
    const Sprite* out = s.get();
    c.sprites[path] = std::move(s);
    return out;
}

std::vector<const Sprite*> Resources::loadAllSprites(const std::string& folder) {
    std::vector<const Sprite*> out;
    if (!safeResourcePath(folder)) return out;
    std::string dir = cache().root + "/sprites/" + folder;
    std::vector<std::string> names;
    // With an error code a folder that does not exist gives an empty loop, so sprites added in
    // memory can still be found for it.
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    {
        // Adds sprites that are in the cache but have no file, such as those from addSprite. rfind
        // with position 0 tests for the prefix. The block ends before loadSprite is called,
        // because that takes the same mutex.
        std::lock_guard lock(cache().mutex);
        for (auto& [p, s] : cache().sprites)
            if (p.rfind(folder + "/", 0) == 0 && std::find(names.begin(), names.end(), p.substr(folder.size() + 1)) == names.end())
                names.push_back(p.substr(folder.size() + 1));
    }
    // The order in which a directory is listed is not defined, so sorting is what gives callers
    // the same order on each system.
    std::sort(names.begin(), names.end());
    for (auto& n : names)
        if (const Sprite* s = loadSprite(folder + "/" + n)) out.push_back(s);
    return out;
}

void Resources::addSprite(std::unique_ptr<Sprite> sprite) {
    std::lock_guard lock(cache().mutex);
    // A sprite already stored under this path is destroyed by the assignment, and pointers to it
    // become invalid. Template records holding such a pointer are dropped by stillCurrent before
    // their next use.
    std::string p = sprite->path;
    cache().sprites[p] = std::move(sprite);
}

void Resources::unloadUnusedAssets() {
    // Templates are small descriptions and objects do not point into them once built; the
    // missing-file memory is what goes stale when content changes on disk.
    std::lock_guard lock(cache().mutex);
    cache().missingTemplates.clear();
    // What a template's first build recorded may name what is now found differently.
    for (auto& [path, t] : cache().templates) {
        t->data().compiled.reset();
        // Gives templates that could not be recorded another chance, as the cause may have been a
        // file that was missing then.
        t->data().readEveryTime = false;
    }
}

void Resources::setContentRoot(const std::string& dir) {
    ResourceCache& c = cache();
    std::lock_guard lock(c.mutex);
    // The cached templates and sprites are destroyed along with the old root, so no pointer from
    // an earlier load may be used after this call. The records of first builds go with their
    // templates, which matters because they point into the JSON of one another.
    c.root = dir;
    c.templates.clear();
    c.missingTemplates.clear();
    c.sprites.clear();
}

const std::string& Resources::contentRoot() { return cache().root; }

namespace {
// A picture recipe: {"width", "height", "background": colour, "stripes": {"direction":
// "horizontal"|"vertical", "colors": [...]}, "shapes": [{"kind": "circle"|"rect"|"cross"|"star",
// "color", "x", "y", "w", "h", "r"} in 0..1 units]}.
bool hexColor(const json& j, std::uint8_t out[4]) {
    if (!j.is_string()) return false;
    std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Six digits mean an opaque colour; with eight the loop overwrites this value in its fourth
    // round.
    out[3] = 255;
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        char* end = nullptr;
        std::string part = s.substr(1 + i * 2, 2);
        long v = std::strtol(part.c_str(), &end, 16);
        // strtol stops at the first character that is not a hex digit, so a pair such as 1G leaves
        // end before the terminator and is refused.
        if (*end) return false;
        out[i] = static_cast<std::uint8_t>(v);
    }
    return true;
}

/// Inside a five-pointed star of outer radius `radius` centred on the origin, one point up (y grows
/// downwards in pictures, so "up" is −y).
bool insideStar(float x, float y, float radius) {
    constexpr int points = 5;
    constexpr float innerShare = 0.382f;
    float px[2 * points], py[2 * points];
    // Places ten corners around the centre in steps of 36 degrees, alternating between the full
    // radius and the inner one. Corner 0 lies at (0, -radius), the upward point.
    for (int i = 0; i < 2 * points; ++i) {
        const float r = i % 2 == 0 ? radius : radius * innerShare;
        const float a = Mathf::PI * static_cast<float>(i) / points;
        px[i] = r * std::sin(a);
        py[i] = -r * std::cos(a);
    }
    // Even-odd test: each edge that crosses the height of the point to its right flips the result,
    // and an odd number of crossings means inside. j trails i by one corner, starting with the
    // last, so the outline is closed. The first comparison rules out horizontal edges, which keeps
    // the division from having a zero divisor.
    bool in = false;
    for (int i = 0, j = 2 * points - 1; i < 2 * points; j = i++)
        if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) in = !in;
    return in;
}

std::unique_ptr<Sprite> spriteFromRecipe(const std::string& path, const json& r) {
    if (!r.is_object()) return nullptr;
    auto s = std::make_unique<Sprite>();
    s->path = path;
    s->name = fs::path(path).filename().string();
    // A recipe without a size gives 64 by 40 pixels. The limits keep at least one pixel, so the
    // divisions below are defined, and at most 1024 by 1024, which is 4 MiB.
    s->width = std::clamp(r.value("width", 64), 1, 1024);
    s->height = std::clamp(r.value("height", 40), 1, 1024);
    s->pixels.assign(static_cast<std::size_t>(s->width) * s->height * 4, 255);
    auto put = [&](int x, int y, const std::uint8_t c[4]) {
        // Pixels are stored row by row from the top with four bytes each, red first. There is no
        // range check, so callers keep x and y inside the picture.
        std::size_t i = (static_cast<std::size_t>(y) * s->width + x) * 4;
        for (int k = 0; k < 4; ++k) s->pixels[i + k] = c[k];
    };
    std::uint8_t bg[4] = {255, 255, 255, 255};
    if (r.contains("background")) hexColor(r["background"], bg);
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) put(x, y, bg);
    if (auto st = r.find("stripes");
        st != r.end() && st->is_object() && st->contains("colors") && (*st)["colors"].is_array()) {
        const json& cols = (*st)["colors"];
        bool vertical = st->value("direction", std::string("horizontal")) == "vertical";
        int n = static_cast<int>(cols.size());
        for (int y = 0; y < s->height && n > 0; ++y)
            for (int x = 0; x < s->width; ++x) {
                // Divides the picture into n bands of nearly equal size. At height 40 with 3
                // colours, rows 0 to 13 are band 0, 14 to 26 band 1 and 27 to 39 band 2. The
                // result stays below n because y is below the height.
                int band = vertical ? x * n / s->width : y * n / s->height;
                std::uint8_t c[4];
                // A band whose colour does not parse is left out, and the background shows
                // through.
                if (hexColor(cols[band], c)) put(x, y, c);
            }
    }
    if (auto sh = r.find("shapes"); sh != r.end() && sh->is_array()) {
        // Shapes are painted in the order of the list, so later ones cover earlier ones; one
        // without a readable colour is skipped.
        for (const json& e : *sh) {
            if (!e.is_object()) continue;
            std::uint8_t c[4];
            if (!e.contains("color") || !hexColor(e["color"], c)) continue;
            std::string kind = e.value("kind", std::string("rect"));
            float cx = e.value("x", 0.5f), cy = e.value("y", 0.5f), w = e.value("w", 0.2f), h = e.value("h", 0.2f),
                  rad = e.value("r", 0.2f);
            for (int y = 0; y < s->height; ++y)
                for (int x = 0; x < s->width; ++x) {
                    // The test uses the centre of each pixel in units of 0..1. At width 64 the
                    // first column is at 0.5 / 64, about 0.008.
                    float u = (x + 0.5f) / s->width, v = (y + 0.5f) / s->height;
                    // For a cross either distance may be small enough, so its two bars run across
                    // the whole picture; a rect needs both. An unknown kind is drawn as a rect.
                    bool in = false;
                    if (kind == "circle") {
                        // Circles and stars are measured in pixels, with the radius as a share of
                        // the height, so they keep their shape in a picture that is not square. At
                        // height 40 a radius of 0.2 is 8 pixels.
                        float dx = (u - cx) * s->width, dy = (v - cy) * s->height;
                        float rr = rad * s->height;
                        in = dx * dx + dy * dy <= rr * rr;
                    } else if (kind == "star") {
                        in = insideStar((u - cx) * s->width, (v - cy) * s->height, rad * s->height);
                    } else if (kind == "cross") {
                        in = std::abs(u - cx) <= w / 2 || std::abs(v - cy) <= h / 2;
                    } else {
                        in = std::abs(u - cx) <= w / 2 && std::abs(v - cy) <= h / 2;
                    }
                    if (in) put(x, y, c);
                }
        }
    }
    return s;
}
} // namespace

// ----- Instantiation ------------------------------------------------------------------------

GameObject* Object::instantiate(const Template* original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
    if (!original) return nullptr;
    World* w = World::current();
    if (!w) return nullptr;
    // Pose first, then awake: hooks see where the copy is.
    w->beginConstruction();
    // instantiateTemplate opens and closes a bracket of its own inside this one; the outer one is
    // what still holds back the hooks while name and pose are set.
    GameObject* go = content::instantiateTemplate(*w, *original, parent);
    if (go) {
        go->setName(go->name() + "(Clone)");
        // These are world values and replace the pose of the template's root, also when a parent
        // is given.
        go->transform()->setPosition(position);
        go->transform()->setRotation(rotation);
    }
    w->endConstruction();
    return go;
}

GameObject* Object::instantiate(const Template* original) {
    if (!original) return nullptr;
    World* w = World::current();
    if (!w) return nullptr;
    // Named first, then awake, as with the other forms.
    w->beginConstruction();
    GameObject* go = content::instantiateTemplate(*w, *original, nullptr);
    // Only the name is changed in this form: the root keeps the pose written in its template.
    if (go) go->setName(go->name() + "(Clone)");
    w->endConstruction();
    return go;
}

GameObject* Object::instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation) {
    if (!original || !original->isAlive()) return nullptr;
    // The copy goes into the world of the original, which need not be the current one.
    World& w = original->world();
    w.beginConstruction();
    GameObject* go = content::copyObject(w, *original);
    if (go) {
        // The copy is described from the living object, so its present state is copied, and it is
        // built without a parent even if the original has one.
        go->setName(original->name() + "(Clone)");
        go->transform()->setPosition(position);
        go->transform()->setRotation(rotation);
    }
    w.endConstruction();
    return go;
}

// ----- Scenes -------------------------------------------------------------------------------

namespace {
std::string sceneFile(const std::string& name) { return cache().root + "/scenes/" + name + ".json"; }

// Can run on a background thread, so it touches only its own data and the log. It gives an empty
// scene and not null when the file cannot be used, and callers can read root without a check.
std::shared_ptr<const SceneData> readScene(const std::string& name, const std::string& file) {
    auto d = std::make_shared<SceneData>();
    d->name = name;
    d->file = file;
    if (!content::readJsonFile(file, d->root) || !d->root.is_object()) {
        d->root = json::object();
        Debug::log(file + ": the scene is empty (it did not read as a JSON object)");
    }
    return d;
}
} // namespace

#ifdef __EMSCRIPTEN__
constexpr bool kThreads = false; // a page has no threads: the scene is read in place
#else
constexpr bool kThreads = true;
#endif

SceneLoad::SceneLoad(std::string name, std::string file, bool background) : _name(std::move(name)) {
    if (background && kThreads) {
        // The name and file are copied for the thread. The future is shared because several
        // methods wait on it and read it more than once. Dropping the last reference to a future
        // from std::async waits for its task, so an abandoned load still finishes its read.
        _data = std::async(std::launch::async, readScene, _name, file).share();
    } else {
        // A promise fulfilled at once gives the same kind of future as the thread does, so the
        // other methods need no second path; their waits return immediately.
        std::promise<std::shared_ptr<const SceneData>> ready;
        ready.set_value(readScene(_name, file));
        _data = ready.get_future().share();
    }
}

float SceneLoad::progress() const {
    // Reports 1 only after activate has built the scene. Before that the call waits for the read
    // to end and then gives 0.9, so a caller sees no values in between.
    if (_done) return 1.0f;
    constexpr float kReadProgress = 0.9f;
    _data.wait();
    return kReadProgress;
}

bool SceneLoad::readyToActivate() {
    // Tested before the wait, so a load that is being held back does not block the caller.
    if (!_allow) return false;
    _data.wait();
    return true;
}

void SceneLoad::activate(World& world) {
    content::instantiateScene(world, *_data.get());
    // Set after the objects have been built, so a progress of 1 means that the scene exists.
    _done = true;
}

bool SceneManager::sceneExists(const std::string& name) {
    // The path check comes first, so a name that would lead out of the scenes folder is not looked
    // up on disk.
    return safeResourcePath(name) && fileExists(sceneFile(name));
}

namespace {
/// Whether the content node (an object, or a template placed by it) holds an object of this name.
bool nodeHasObject(const json& n, const std::string& objectName, int depth) {
    // The depth counts children and placed templates alike. This also ends the search in templates
    // that contain each other, which the builder would refuse to place.
    if (!n.is_object() || depth >= kMaxNesting) return false;
    // For a placed template this compares the name given at the placement; the template's own root
    // and children are searched in the next step.
    if (auto name = n.find("name"); name != n.end() && name->is_string() && *name == objectName) return true;
    if (auto placed = n.find("template"); placed != n.end()) {
        const Template* t = placed->is_string() ? loadTemplate(placed->get<std::string>(), false) : nullptr;
        // A node with a template has no children of its own to search, matching the way the
        // builder treats it.
        return t && nodeHasObject(t->data().root, objectName, depth + 1);
    }
    if (auto kids = n.find("children"); kids != n.end() && kids->is_array())
        for (const json& kid : *kids)
            if (nodeHasObject(kid, objectName, depth + 1)) return true;
    return false;
}
} // namespace

bool SceneManager::sceneHasObject(const std::string& scene, const std::string& objectName) {
    if (!sceneExists(scene)) return false;
    // Reads and parses the whole file on each call without building anything, so it is not meant
    // for use in every frame.
    std::shared_ptr<const SceneData> data = readScene(scene, sceneFile(scene));
    auto objects = data->root.find("objects");
    if (objects == data->root.end() || !objects->is_array()) return false;
    for (const json& n : *objects)
        if (nodeHasObject(n, objectName, 0)) return true;
    return false;
}

namespace {
std::shared_ptr<AsyncOperation> startSceneLoad(const std::string& name, bool background) {
    World* w = World::current();
    if (!w) return nullptr;
    // Checked before a load is created, because a load of a missing file would still succeed with
    // an empty scene and the switch would leave nothing on screen.
    if (!SceneManager::sceneExists(name)) {
        Debug::log("SceneManager: no scene '" + name + "'");
        return nullptr;
    }
    auto load = std::make_shared<SceneLoad>(name, sceneFile(name), background);
    // Only requests the switch. The world and the caller share the load, and the scene is built
    // when activate is called.
    w->requestSceneSwitch(load);
    return load;
}
} // namespace

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(const std::string& name) {
    return startSceneLoad(name, true);
}

// The file is read before this returns, since no background thread is used, but the switch itself
// still goes through the request.
void SceneManager::loadScene(const std::string& name) { startSceneLoad(name, false); }

void SceneManager::reloadActiveScene() {
    World* w = World::current();
    if (w) loadScene(w->activeSceneName());
}

std::string SceneManager::activeSceneName() {
    World* w = World::current();
    return w ? w->activeSceneName() : std::string();
}

} // namespace iw

namespace iw::content {

bool loadProject(const std::string& file, std::vector<std::pair<int, int>>& ignoredPairs) {
    json root;
    if (!readJsonFile(file, root)) return false;
    auto layers = root.find("layers");
    // Refused before the names are set, so a malformed list leaves the layers as they were.
    if (layers == root.end() || !layers->is_array() || layers->size() > 32) {
        Debug::log(file + ": layers: expected an array of at most 32 names");
        return false;
    }
    std::vector<std::string> names;
    // An entry that is not a string becomes an empty name and is not dropped, which would move the
    // layers after it to other numbers.
    for (auto& n : *layers) names.push_back(n.is_string() ? n.get<std::string>() : "");
    // Has to come before the matrix is read, because both sides of each pair are looked up by
    // name.
    LayerMask::setNames(names);
    auto matrix = root.find("collisionMatrix");
    // The matrix is optional. If it is present but malformed the call fails, though the layer
    // names set above stay in force.
    if (matrix == root.end()) return true;
    if (!matrix->is_object()) {
        Debug::log(file + ": collisionMatrix: expected an object");
        return false;
    }
    for (auto it = matrix->begin(); it != matrix->end(); ++it) {
        int a = LayerMask::nameToLayer(it.key());
        if (a < 0 || !it->is_array()) {
            Debug::log(file + ": collisionMatrix/" + it.key() + ": unknown layer or not a list");
            continue;
        }
        // Each usable entry adds one pair to the caller's list, which is not cleared first.
        // Unknown names are logged and skipped without failing the whole file.
        for (auto& other : *it) {
            int b = other.is_string() ? LayerMask::nameToLayer(other.get<std::string>()) : -1;
            if (b < 0) Debug::log(file + ": collisionMatrix/" + it.key() + ": unknown layer " + describeValue(other));
            else ignoredPairs.emplace_back(a, b);
        }
    }
    return true;
}

} // namespace iw::content
