// Transforms, templates and scenes from content, field binding, held-back scene activation and
// content errors.
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

#include "engine/Content.h"
#include "platform/fields.h"
#include "platform/resources.h"
#include "platform/scenes.h"
#include "support/TestWorld.h"
#include "support/TreeDescription.h"

using namespace iw;
using iw::test::LogCapture;
using iw::test::TempDir;
using iw::test::TestWorld;

namespace {

void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A plain struct, not a component: having visitFields is enough for it to be bound as a nested
// object.
struct Params {
    float engine = 100000;
    int reward = 10;
    void visitFields(FieldVisitor& v) {
        v.field("engine", engine);
        v.field("reward", reward);
    }
};

// Names no fields of its own, so content here places it and switches it on or off but leaves
// reload alone.
class Gun : public Component {
public:
    float reload = 1;
};

// Carries one field of each shape the binding has to handle: number, text, enum, nested struct,
// reference, list of references, list of numbers and list of lists. The two awoken members are not
// visited; they keep what awake saw, so that tests can check the order of building.
class Hull : public Component {
public:
    enum class Kind { Ship, Submarine };
    float health = 100;
    std::string label;
    Kind kind = Kind::Ship;
    Params params;
    Ref<Transform> centerOfMass;
    std::vector<Ref<Gun>> guns;
    std::vector<float> depths;
    std::vector<std::vector<int>> grid;
    // Starts at -1 so that "awake did not run" can be told from "awake ran and found no guns",
    // which gives 0.
    int awokenWithGuns = -1;
    std::string awokenAs;
    void awake() override {
        awokenWithGuns = static_cast<int>(guns.size());
        awokenAs = gameObject()->name();
    }
    // The strings are the keys used in the JSON. A member left out here can be neither set from
    // content nor checked against it.
    void visitFields(FieldVisitor& v) override {
        v.field("health", health);
        v.field("label", label);
        v.field("kind", kind);
        v.field("params", params);
        v.field("centerOfMass", centerOfMass);
        v.field("guns", guns);
        v.field("depths", depths);
        v.field("grid", grid);
    }
};

// Still a Gun to getComponent<Gun>, while a dynamic_cast tells which of the two classes was built.
class GunReg : public Gun {};

/// Writes a small content folder: a project, templates and scenes.
class ContentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered for each test, because one test puts another class under the name "Gun".
        ComponentRegistry::add<Hull>("Hull");
        ComponentRegistry::add<Gun>("Gun");
        // Layer names in templates are looked up in this list, so the project is loaded at the end
        // of the set-up, before a test builds anything. "Enemy" is found; a name such as "Nowhere"
        // is not.
        write("project.json", R"({"layers": ["Default", "", "", "", "Water", "UI", "Player", "Enemy"]})");
        // Paths in "centerOfMass" and "guns" start at the template's root. The guns are listed
        // with the barrel before the turret that holds it, so a result in tree order would be
        // noticed. "params" leaves out "engine" to test the default.
        write("templates/Ships/Boat.json", R"({
            "name": "Boat", "layer": "Enemy", "tag": "Ship",
            "components": [{"type": "Hull", "health": 80, "label": "b", "kind": 1,
                            "params": {"reward": 25}, "centerOfMass": "Inside",
                            "guns": ["Turret/Barrel", "Turret"], "depths": [1, 2.5], "grid": [[1, 2], [3]]}],
            "children": [
                {"name": "Inside", "position": [0, -1, 2]},
                {"name": "Turret", "position": [0, 3, 0], "rotation": [0, 90, 0],
                 "components": [{"type": "Gun"}],
                 "children": [{"name": "Barrel", "position": [0, 0, 2], "components": [{"type": "Gun", "enabled": false}]}]}
            ]})");
        // Places Boat and changes some fields of its root Hull. The Sail entry has no match in
        // Boat, so each build of this template from its JSON logs a line.
        write("templates/Ships/Raider.json", R"({"template": "Ships/Boat", "name": "Raider",
            "components": [{"type": "Hull", "health": 45, "params": {"engine": 7}, "centerOfMass": "Turret"},
                           {"type": "Sail", "health": 1}]})");
        write("scenes/harbour.json", R"({"objects": [
            {"name": "Keeper"}, {"template": "Ships/Boat", "name": "Flagship", "position": [10, 0, 0]}]})");
        write("scenes/bay.json", R"({"objects": [{"name": "BayMarker"}]})");
        Resources::setContentRoot(dir.str());
        std::vector<std::pair<int, int>> ignored;
        ASSERT_TRUE(content::loadProject(dir.str() + "/project.json", ignored));
    }
    // The content root outlives the test, while the temporary folder goes with the fixture, so the
    // root is pointed back at the real content first.
    void TearDown() override { Resources::setContentRoot(IRONWAKE_CONTENT_DIR); }

    void write(const std::string& rel, const std::string& text) {
        auto p = dir.path() / rel;
        std::filesystem::create_directories(p.parent_path());
        // The stream is a temporary: it closes at the end of the statement, so the file is
        // complete before anything loads it.
        std::ofstream(p) << text;
    }

    // Declared before the world and therefore destroyed after it, so the folder is still there
    // while the world shuts down.
    TempDir dir;
    TestWorld w;
};

TEST(TransformTest, HierarchyComposesPoseAndReparentingKeepsTheWorldPose) {
    TestWorld w;
    auto* parent = GameObject::create("P");
    auto* child = GameObject::create("C");
    parent->transform()->setPosition({10, 0, 0});
    parent->transform()->setRotation(Rotations::euler(0, 90, 0));
    parent->transform()->setLocalScale({2, 2, 2});
    // With false the child keeps its local values, and the parent's pose and scale now apply on
    // top of them.
    child->transform()->setParent(parent->transform(), false);
    child->transform()->setLocalPosition({0, 0, 1});
    expectNear(child->transform()->position(), {12, 0, 0}); // forward of a 90° yaw is +x, scaled by 2
    expectNear(child->transform()->forward(), {1, 0, 0});
    expectNear(child->transform()->lossyScale(), {2, 2, 2});

    // With true the world pose is kept instead, so the local values take over what the parent
    // gave: the scale becomes 2.
    child->transform()->setParent(nullptr, true);
    expectNear(child->transform()->position(), {12, 0, 0});
    expectNear(child->transform()->forward(), {1, 0, 0});
    expectNear(child->transform()->localScale(), {2, 2, 2});

    child->transform()->setParent(parent->transform(), true);
    // The world point (12, 0, 0) is 2 along x from the parent, which is 2 along its forward, and
    // halving for the scale gives (0, 0, 1).
    expectNear(child->transform()->localPosition(), {0, 0, 1});
    expectNear(parent->transform()->inverseTransformPoint({12, 0, 0}), {0, 0, 1});
    EXPECT_EQ(parent->transform()->find("C"), child->transform());
    // A cycle is refused.
    parent->transform()->setParent(child->transform());
    // Accepting the parent's own child as its parent would leave a loop with no root, and a walk
    // up the tree would not end.
    EXPECT_EQ(parent->transform()->parent(), nullptr);
}

TEST(TransformTest, RightIsUpCrossForwardAndRotateTurnsLocally) {
    TestWorld w;
    auto* g = GameObject::create("G");
    g->transform()->setEulerAngles({0, 30, 0});
    Vector3 f = g->transform()->forward(), u = g->transform()->up();
    // Up crossed with forward gives right, y × z = x; the other order would give left.
    expectNear(g->transform()->right(), glm::cross(u, f));
    // The turn adds to the present one: 30 + 60 = 90 degrees about y, which faces +x.
    g->transform()->rotate({0, 60, 0});
    expectNear(g->transform()->forward(), {1, 0, 0});
    expectNear(g->transform()->eulerAngles(), {0, 90, 0}, 1e-3f);
    g->transform()->lookAt(Vector3(0, 0, -5));
    expectNear(g->transform()->forward(), {0, 0, -1});
}

TEST_F(ContentFixture, TemplateFieldsAndReferencesBindBeforeAwake) {
    const Template* t = Resources::load("Ships/Boat");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Resources::load("Ships/Boat"), t) << "loaded once";
    GameObject* boat = Object::instantiate(t, {5, 0, 5}, Rotations::euler(0, 180, 0));
    ASSERT_NE(boat, nullptr);
    EXPECT_EQ(boat->name(), "Boat(Clone)");
    EXPECT_EQ(boat->tag(), "Ship");
    EXPECT_EQ(LayerMask::layerToName(boat->layer()), "Enemy");
    // The copy carries its template's hash, so it can be matched to where it came from even though
    // its name has changed.
    EXPECT_EQ(boat->templateHash(), t->hashCode());
    auto* hull = boat->getComponent<Hull>();
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->health, 80);
    // The content gives the enum as the number 1, the second enumerator.
    EXPECT_EQ(hull->kind, Hull::Kind::Submarine);
    EXPECT_EQ(hull->params.reward, 25);
    EXPECT_EQ(hull->params.engine, 100000) << "absent fields keep their defaults";
    EXPECT_EQ(hull->depths, (std::vector<float>{1, 2.5f}));
    ASSERT_EQ(hull->guns.size(), 2u);
    EXPECT_EQ(hull->awokenWithGuns, 2) << "awake sees bound fields";
    // The list keeps the order of the content, not that of the tree.
    EXPECT_EQ(hull->guns[0]->gameObject()->name(), "Barrel");
    EXPECT_FALSE(hull->guns[0]->enabled()) << "content may start a component disabled";
    EXPECT_TRUE(hull->guns[1]->enabled());
    // The reference is to this copy's own child, reached by the same path that find takes.
    EXPECT_EQ(hull->centerOfMass.get(), boat->transform()->find("Inside"));
    expectNear(hull->centerOfMass->position(), {5, -1, 3}); // (0,-1,2) turned half round about y
    EXPECT_EQ(hull->awokenAs, "Boat(Clone)");
    // A second copy refers to its own children.
    GameObject* other = Object::instantiate(t);
    EXPECT_EQ(other->getComponent<Hull>()->centerOfMass.get(), other->transform()->find("Inside"));
    EXPECT_EQ(other->getComponent<Hull>()->awokenAs, "Boat(Clone)") << "named before awake";
}

TEST_F(ContentFixture, APlacedTemplateSetsFieldsOfItsRootComponents) {
    // In place before the build, since the message is logged while the template is being
    // instantiated.
    LogCapture log;
    GameObject* raider = Object::instantiate(Resources::load("Ships/Raider"));
    ASSERT_NE(raider, nullptr);
    auto* hull = raider->getComponent<Hull>();
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->health, 45);
    // A nested object is merged field by field: setting "engine" leaves the "reward" that Boat
    // gave.
    EXPECT_EQ(hull->params.engine, 7);
    EXPECT_EQ(hull->params.reward, 25) << "fields it does not name keep the template's values";
    // The path is resolved inside the placed boat, so the replacement reference finds Boat's own
    // Turret.
    EXPECT_EQ(hull->centerOfMass.get(), raider->transform()->find("Turret"));
    EXPECT_EQ(hull->awokenWithGuns, 2) << "set before awake";
    EXPECT_TRUE(
        log.contains("Raider.json: Raider/components[1]: the template has no component 'Sail' to set"));
}

TEST_F(ContentFixture, CopyingALiveObjectKeepsFieldsAndInnerReferences) {
    GameObject* boat = Object::instantiate(Resources::load("Ships/Boat"), {}, Rotations::identity());
    auto* hull = boat->getComponent<Hull>();
    // Changed after the build, so the copy can only get 33 from the live object and not from its
    // template.
    hull->health = 33;
    GameObject* copy = Object::instantiate(boat, {1, 2, 3}, Rotations::identity());
    auto* h2 = copy->getComponent<Hull>();
    ASSERT_NE(h2, nullptr);
    EXPECT_EQ(h2->health, 33);
    EXPECT_EQ(h2->grid, (std::vector<std::vector<int>>{{1, 2}, {3}}));
    // The suffix is added to the source's current name, which already had one.
    EXPECT_EQ(copy->name(), "Boat(Clone)(Clone)");
    // References that point inside the source are turned to the matching object in the copy. Left
    // as they were, the copy would depend on the source's children.
    EXPECT_EQ(h2->centerOfMass.get(), copy->transform()->find("Inside"));
    EXPECT_FALSE(h2->guns[0]->enabled());
    expectNear(copy->transform()->position(), {1, 2, 3});
}

TEST_F(ContentFixture, ContentErrorsAreLoggedWithFileAndPathAndSkipped) {
    write("templates/Bad/Broken.json", "{ not json");
    // Puts many mistakes in one template: unknown layer, type and field names, a value of the
    // wrong type, a path to no object, and an unknown name inside the nested struct.
    write("templates/Bad/Odd.json", R"({"name": "Odd", "layer": "Nowhere",
        "components": [{"type": "NoSuchType"}, {"type": "Hull", "helth": 3, "health": "x",
                        "centerOfMass": "Missing/Child", "params": {"rewrd": 1}}]})");
    LogCapture log;
    EXPECT_EQ(Resources::load("Bad/Broken"), nullptr);
    // Counts the lines naming the file, because one parse failure should not be reported by
    // several layers.
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& l) { return l.find("Broken.json") != std::string::npos; }),
              1)
        << "one line for a file that does not parse";
    EXPECT_TRUE(log.contains("Broken.json: does not parse"));
    EXPECT_EQ(Resources::load("Bad/Absent"), nullptr);
    // From the templates folder this path leads to the project.json written in the set-up. The
    // file exists, so the null comes from refusing the path and not from a failed search.
    EXPECT_EQ(Resources::load("../project"), nullptr) << "paths stay inside the content folder";

    // Mistakes inside a template do not stop it from being built; each one costs only the part it
    // concerns.
    GameObject* odd = Object::instantiate(Resources::load("Bad/Odd"));
    ASSERT_NE(odd, nullptr);
    auto* hull = odd->getComponent<Hull>();
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->health, 100) << "a field of the wrong type is skipped";
    EXPECT_FALSE(hull->centerOfMass);
    for (const char* expected : {"Odd.json: Odd/layer: unknown layer", "unknown component type 'NoSuchType'",
                                 "unknown field 'helth'", "health: expected a number", "no object at 'Missing/Child'",
                                 "params: unknown field 'rewrd'"})
        EXPECT_TRUE(log.contains(expected)) << expected;
}

TEST_F(ContentFixture, MalformedContentIsLoggedWithFileAndPathAndNeverCrashes) {
    struct Case {
        const char* file;
        const char* text;
        const char* expected;
    };
    // Each expectation gives the file and the path to the faulty value, so an author can find it.
    // An empty one means that the case need only get through without crashing. Bad/Loop places
    // itself, which would recurse without end if it were not noticed.
    const Case cases[] = {
        {"templates/Bad/Name.json", R"({"name": 5})", "Name.json: GameObject/name: expected a string"},
        {"templates/Bad/Type.json", R"({"name": "T", "components": [{"type": 3}]})",
         "Type.json: T/components[0]: unknown component type '3'"},
        {"templates/Bad/Kids.json", R"({"name": "K", "children": {"name": "x"}})",
         "Kids.json: K/children: expected an array"},
        {"templates/Bad/Loop.json", R"({"name": "L", "children": [{"template": "Bad/Loop"}]})",
         "Loop.json: L/children[0]: template 'Bad/Loop' would contain itself"},
        {"templates/Bad/Placed.json",
         R"({"name": "P", "children": [{"template": "Ships/Boat", "position": ["a", 0, 0]}]})",
         "Placed.json: P/children[0]/position: expected [x, y, z]"},
        {"templates/Bad/Missing.json", R"({"name": "M", "children": [{"template": "Ships/Nothing"}]})",
         "Missing.json: M/children[0]: no template 'Ships/Nothing'"},
        {"sprites/Bad/Flag.json", R"({"width": "wide"})", "Flag.json: "},
        {"sprites/Bad/Stripes.json", R"({"stripes": {"direction": "vertical"}})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file, c.text);
        // A new capture for each case, so that the count below covers this file alone.
        LogCapture log;
        // Turns the file name into the path the loader takes: the first folder and the five
        // characters of ".json" go, so "templates/Bad/Name.json" becomes "Bad/Name".
        std::string rel = std::string(c.file).substr(std::string(c.file).find('/') + 1);
        rel = rel.substr(0, rel.size() - 5);
        // True only when the name starts with "sprites/"; such a file goes to the sprite loader
        // and the rest are built as templates.
        if (std::string(c.file).rfind("sprites/", 0) == 0)
            Resources::loadSprite(rel);
        else
            Object::instantiate(Resources::load(rel));
        if (*c.expected) {
            EXPECT_TRUE(log.contains(c.expected)) << (log.lines().empty() ? "" : log.lines().back());
            EXPECT_EQ(log.lines().size(), 1u) << "one line per fault";
        }
    }
}

TEST_F(ContentFixture, FlagRecipesDrawFivePointedStars) {
    write("sprites/Flags/Star.json",
          R"({"width": 100, "height": 100, "background": "#0000FF", "shapes": [{"kind": "star", "color": "#FFFFFF", "x": 0.5, "y": 0.5, "r": 0.4}]})");
    const Sprite* s = Resources::loadSprite("Flags/Star");
    ASSERT_NE(s, nullptr);
    // Pixels are stored row by row in four bytes each. The first is red, 255 in the white star and
    // 0 in the blue background, so one byte tells them apart.
    auto white = [&](int x, int y) { return s->pixels[(static_cast<std::size_t>(y) * s->width + x) * 4] == 255; };
    EXPECT_TRUE(white(50, 50)) << "the centre";
    // The radius is 0.4 * 100 = 40 pixels, which puts the tip at row 10; row 14 is just inside it.
    EXPECT_TRUE(white(50, 14)) << "the upper point (rows run downwards)";
    // This is 36 pixels below the centre, still within the radius of 40, so a disc or an
    // upside-down star would paint it.
    EXPECT_FALSE(white(50, 86)) << "between the two lower points";
    EXPECT_FALSE(white(5, 5)) << "a corner";
}

/// Visits its fields in another order from one object to the next, as no component should.
class Fickle : public Component {
public:
    // Shared by all objects of the class and raised in awake, after the fields are bound, so the
    // order holds during one object's build and flips for the next.
    static inline int built = 0;
    float value = 0;
    std::string note;
    void visitFields(FieldVisitor& v) override {
        // Even counts visit note and then value, odd counts value and then note.
        if (built % 2) v.field("value", value);
        v.field("note", note);
        if (built % 2 == 0) v.field("value", value);
    }
    void awake() override { ++built; }
};

/// A picture by name, which can be replaced under the same name.
class Banner : public Component {
public:
    // A plain pointer: the component refers to the picture without owning it.
    const Sprite* sprite = nullptr;
    void visitFields(FieldVisitor& v) override { v.field("sprite", sprite); }
};

TEST_F(ContentFixture, LaterBuildsReplayTheFirstAndMakeWhatReadingTheJsonMakes) {
    // Sets pose, scale and active state besides component fields, so the replay has more to
    // reproduce than field values.
    write("templates/Ships/Escort.json",
          R"({"template": "Ships/Boat", "name": "Escort", "position": [1, 2, 3],
        "rotation": [0, 45, 0], "scale": [2, 2, 2], "active": false,
        "components": [{"type": "Hull", "health": 45, "centerOfMass": "Turret/Barrel", "guns": ["Turret"]}]})");
    // Three levels deep: Squadron places Escort, which places Boat. References must still come out
    // right at the bottom.
    write("templates/Ships/Squadron.json", R"({"name": "Squadron", "children": [
        {"template": "Ships/Escort", "name": "Left"}, {"template": "Ships/Boat", "position": [9, 0, 0]}]})");
    for (const char* path : {"Ships/Boat", "Ships/Escort", "Ships/Squadron"}) {
        SCOPED_TRACE(path);
        const Template* t = Resources::load(path);
        ASSERT_NE(t, nullptr);
        Transform* dock = GameObject::create("Dock")->transform();
        w.world.beginConstruction();
        // The first build also makes the recording, which the second one replays. The third goes
        // straight to the JSON and serves as the measure for both. This one has no parent while
        // the others go under the dock, so the recording must not fix the parent.
        GameObject* first = content::instantiateTemplate(w.world, *t, nullptr);
        // Checked before the next build, since without a recording that build would not test the
        // replay.
        ASSERT_NE(t->data().compiled, nullptr);
        GameObject* replayed = content::instantiateTemplate(w.world, *t, dock);
        GameObject* read = content::instantiateTemplateFromJson(w.world, *t, dock);
        const nlohmann::json expected = test::describeTree(*read);
        EXPECT_EQ(test::describeTree(*first), expected);
        EXPECT_EQ(test::describeTree(*replayed), expected);
        EXPECT_EQ(replayed->transform()->parent(), dock);
        w.world.endConstruction();
    }
    GameObject* squadron = Object::instantiate(Resources::load("Ships/Squadron"));
    auto* hull = squadron->transform()->find("Left")->gameObject()->getComponent<Hull>();
    // Escort's "Turret/Barrel" starts at the placed boat, which in the squadron is the child
    // "Left"; a search from the squadron's root would find nothing.
    EXPECT_EQ(hull->centerOfMass.get(), squadron->transform()->find("Left/Turret/Barrel"))
        << "references from the placed root of this copy";
    // The placed list replaces Boat's: its first entry was the barrel and is now the turret.
    EXPECT_EQ(hull->guns.at(0)->gameObject(), squadron->transform()->find("Left/Turret")->gameObject());
}

TEST_F(ContentFixture, ATemplateWhoseBuildLogsIsReadFromItsJsonEveryTime) {
    const Template* raider = Resources::load("Ships/Raider");
    // Twice, because a replayed recording would skip the reading and lose the second warning. The
    // template therefore keeps no recording, and the author is told at every build.
    for (int i = 1; i <= 2; ++i) {
        LogCapture log;
        ASSERT_NE(Object::instantiate(raider), nullptr);
        EXPECT_TRUE(log.contains("the template has no component 'Sail' to set")) << "build " << i;
        EXPECT_EQ(raider->data().compiled, nullptr);
    }
    // Fields named differently from one object to the next are read from the JSON once noticed.
    ComponentRegistry::add<Fickle>("Fickle");
    write("templates/Fickle.json",
          R"({"name": "F", "components": [{"type": "Fickle", "note": "n", "value": 2}]})");
    const Template* fickle = Resources::load("Fickle");
    // Starts the parity at even, so the first object visits note before value.
    Fickle::built = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        LogCapture log;
        Fickle* f = Object::instantiate(fickle)->getComponent<Fickle>();
        EXPECT_EQ(f->value, 2);
        EXPECT_EQ(f->note, "n");
        EXPECT_TRUE(log.lines().empty());
        // The first build leaves a recording. The second object visits its fields in the other
        // order, the mismatch is noticed and the recording is dropped for good. All three objects
        // still get the right values, with nothing logged.
        EXPECT_EQ(fickle->data().compiled == nullptr, i > 0);
    }
}

TEST_F(ContentFixture, WhatABuildRecordedGoesWhenTheContentChanges) {
    // A template placed before its file exists: found once the missing files are forgotten.
    write("templates/Convoy.json", R"({"name": "Convoy", "children": [{"template": "Ships/Tender"}]})");
    const Template* convoy = Resources::load("Convoy");
    {
        // Takes in the line about the absent template, which is expected here.
        LogCapture quiet;
        EXPECT_EQ(Object::instantiate(convoy)->transform()->childCount(), 0);
    }
    write("templates/Ships/Tender.json", R"({"name": "Tender"})");
    {
        LogCapture quiet;
        EXPECT_EQ(Object::instantiate(convoy)->transform()->childCount(), 0) << "still remembered missing";
    }
    // A search that failed is remembered, so the new file is not seen until this call forgets it.
    // The convoy template itself stays usable afterwards.
    Resources::unloadUnusedAssets();
    EXPECT_EQ(Object::instantiate(convoy)->transform()->childCount(), 1);
    // With the tender found the build logs nothing, so now it is recorded, and the next copy, made
    // from the recording, must have the child too.
    EXPECT_NE(convoy->data().compiled, nullptr);
    EXPECT_EQ(Object::instantiate(convoy)->transform()->childCount(), 1);

    // A sprite replaced under its name is the one the next copy shows.
    ComponentRegistry::add<Banner>("Banner");
    write("sprites/Flags/Red.json", R"({"width": 2, "height": 2, "background": "#FF0000"})");
    write("templates/Mast.json",
          R"({"name": "Mast", "components": [{"type": "Banner", "sprite": "Flags/Red"}]})");
    const Template* mast = Resources::load("Mast");
    const Sprite* red = Resources::loadSprite("Flags/Red");
    EXPECT_EQ(Object::instantiate(mast)->getComponent<Banner>()->sprite, red);
    // The second copy comes from the recording, which by now holds the old sprite.
    EXPECT_EQ(Object::instantiate(mast)->getComponent<Banner>()->sprite, red);
    auto painted = std::make_unique<Sprite>();
    painted->path = "Flags/Red";
    // Kept before the move below hands the sprite over and leaves the unique_ptr empty.
    const Sprite* repainted = painted.get();
    Resources::addSprite(std::move(painted));
    // The recording must not hand out the sprite it first saw, since that one has been replaced
    // under its name.
    EXPECT_EQ(Object::instantiate(mast)->getComponent<Banner>()->sprite, repainted);

    // Another class registered under a component's name is what the next copy gets.
    const Template* boat = Resources::load("Ships/Boat");
    // Looks the gun up by its base class, so it finds whichever class is registered as "Gun".
    auto turretGun = [](GameObject* b) {
        return b->transform()->find("Turret")->gameObject()->getComponent<Gun>();
    };
    EXPECT_EQ(dynamic_cast<GunReg*>(turretGun(Object::instantiate(boat))), nullptr);
    // Built a second time so that a replay has used the old class before the name changes hands.
    EXPECT_EQ(dynamic_cast<GunReg*>(turretGun(Object::instantiate(boat))), nullptr);
    ComponentRegistry::add<GunReg>("Gun");
    EXPECT_NE(dynamic_cast<GunReg*>(turretGun(Object::instantiate(boat))), nullptr);

    // Another content folder: the same path is another template.
    test::TempDir other;
    std::filesystem::create_directories(other.path() / "templates/Ships");
    std::ofstream(other.path() / "templates/Ships/Boat.json")
        << R"({"name": "Boat", "components": [{"type": "Hull", "health": 7}]})";
    // Makes sure the old folder's Boat has been built, so there is something that could wrongly be
    // reused after the switch.
    Object::instantiate(Resources::load("Ships/Boat"));
    Resources::setContentRoot(other.str());
    // The old folder's boat would give 80.
    EXPECT_EQ(Object::instantiate(Resources::load("Ships/Boat"))->getComponent<Hull>()->health, 7);
}

/// Leaves something behind when it goes.
class Litterer : public Component {
public:
    // Creates an object while the scene is being torn down, which a single pass over the old
    // objects would leave behind.
    void onDestroy() override { GameObject::create("Litter"); }
};

TEST_F(ContentFixture, SceneLoadsInTheBackgroundWithHeldBackActivation) {
    GameObject::create("Doomed")->addComponent<Litterer>();
    auto keeper = GameObject::create("Survivor");
    Object::dontDestroyOnLoad(keeper);
    auto op = SceneManager::loadSceneAsync("harbour");
    ASSERT_NE(op, nullptr);
    // Set before the first frame, otherwise the scene could go live as soon as it was loaded.
    op->setAllowSceneActivation(false);
    // Loading goes on in the background, so frames alone may run out too soon; the short sleeps
    // give it real time, with a limit in case it does not finish.
    for (int i = 0; i < 50 && op->progress() < 0.9f; ++i) {
        w.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // More frames after loading show that the scene is held back and not just late.
    w.frame(3);
    // Progress rests at 0.9 while the scene is loaded but not active. Until then the old scene
    // stays whole and nothing of the new one can be found.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(GameObject::find("Doomed"), nullptr);
    EXPECT_EQ(GameObject::find("Flagship"), nullptr);

    op->setAllowSceneActivation(true);
    // One frame is enough to swap the scenes, as all the loading is done by then.
    w.frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::activeSceneName(), "harbour");
    EXPECT_EQ(GameObject::find("Doomed"), nullptr);
    EXPECT_EQ(GameObject::find("Litter"), nullptr) << "what the old scene's onDestroy made goes too";
    EXPECT_NE(GameObject::find("Survivor"), nullptr);
    EXPECT_NE(GameObject::find("Keeper"), nullptr);
    GameObject* flag = GameObject::find("Flagship");
    ASSERT_NE(flag, nullptr);
    expectNear(flag->transform()->position(), {10, 0, 0});

    SceneManager::loadScene("bay");
    // loadScene also waits for the frame to make the change; Keeper, an ordinary object of the old
    // scene, goes with it.
    w.frame();
    EXPECT_EQ(GameObject::find("Keeper"), nullptr);
    EXPECT_NE(GameObject::find("BayMarker"), nullptr);
    SceneManager::reloadActiveScene();
    w.frame();
    EXPECT_EQ(SceneManager::activeSceneName(), "bay");
    // Still there after three scene changes, so the mark holds for more than the next one.
    EXPECT_NE(GameObject::find("Survivor"), nullptr);

    LogCapture log;
    // An unknown scene is refused at once with a null and a log line, so callers must check the
    // result before using it.
    EXPECT_EQ(SceneManager::loadSceneAsync("atlantis"), nullptr);
    EXPECT_TRUE(log.contains("atlantis"));
}

TEST_F(ContentFixture, ASceneThatDoesNotParseLoadsEmptyWithALogLine) {
    write("scenes/broken.json", "[1, 2");
    LogCapture log;
    GameObject::create("Old");
    SceneManager::loadScene("broken");
    // Waits for the name to change, up to a hundred frames, so that a load that hangs fails the
    // test and does not block it.
    for (int i = 0; i < 100 && SceneManager::activeSceneName() != "broken"; ++i) {
        w.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(SceneManager::activeSceneName(), "broken");
    // The unreadable scene still takes over: the old objects go and its name becomes the active
    // one.
    EXPECT_EQ(GameObject::find("Old"), nullptr);
    EXPECT_TRUE(log.contains("broken.json"));
}

} // namespace
