/*
 * Loads each catalogue vehicle from its template and checks that its parts are bound and that the
 * hull floats and rights itself. The fixture's load() builds the object and returns its script,
 * and the tests stop at once if that is null. One parameterised test inspects the parts before and
 * after a single frame, the other lets physics settle for seconds. A last test walks the catalogue
 * data itself and looks up a template for each entry.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "controls/VehicleViewConfig.h"
#include "data/Vehicles.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "vehicles/VehicleWorld.h"

namespace iw::test {
namespace {

// These serve as template names, mesh names and, after cleaning, test names, so they have to match
// the resources letter for letter.
const char* const catalogueNames[] = {"Cruiser",     "Destroyer",   "Helicopter Carrier", "Metal Shark",
                                      "USS Freedom", "Phoebe 2020", "Poseidon S1",        "Corvette"};

// Euler angles may come back as 0 to 360, so 358 is read as -2 and gives 2 degrees off level.
float fromLevel(float degrees) { return std::fabs(degrees > 180.0f ? degrees - 360.0f : degrees); }

class VehicleTemplateTest : public ::testing::TestWithParam<const char*> {
protected:
    // Tag and layer are set before setActive(true), so code run by that call already finds the
    // vehicle on the Friend side. A missing template gives null. The caller creates its LogCapture
    // first, so messages from binding the parts are kept.
    WaterVehicleScript* load(VehicleWorld& w, LogCapture& log) {
        const Template* t = Resources::load(std::string("PlayerShips/") + GetParam());
        if (!t) return nullptr;
        GameObject* object = Object::instantiate(t, Vector3(0, 0, 0), Rotations::identity());
        object->setTag("Friend");
        object->setLayer(LayerMask::nameToLayer("Friend"));
        object->setActive(true);
        return object->getComponent<WaterVehicleScript>();
    }
};

TEST_P(VehicleTemplateTest, CarriesEveryPartTheGameLooksFor) {
    VehicleWorld w;
    LogCapture log;
    WaterVehicleScript* v = load(w, log);
    ASSERT_NE(v, nullptr);
    // The engine sound's clip comes with the game's sounds; everything else must bind.
    for (const auto& line : log.lines())
        if (line.rfind("AudioClip:", 0) != 0) ADD_FAILURE() << "loading logged: " << line;
    const bool submarine = std::string(GetParam()) == "Poseidon S1";
    EXPECT_EQ(dynamic_cast<SubmarineScript*>(v) != nullptr, submarine);
    EXPECT_EQ(dynamic_cast<ShipScript*>(v) != nullptr, !submarine);
    EXPECT_EQ(v->seaVehicleParams.isSubmarin, submarine);
    EXPECT_EQ(v->behaviourType, WaterVehicleScript::BehaviourType::Online);
    EXPECT_FLOAT_EQ(v->health, 100.0f);
    ASSERT_NE(v->rigidbody(), nullptr);
    EXPECT_GT(v->rigidbody()->mass(), 1.0f);
    EXPECT_TRUE(v->points.centerOfMass);
    auto* view = v->getComponent<VehicleViewConfig>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->cameraDefaultPosition && view->cameraDefaultPosition->parent() != v->transform())
        << "the standard mount hangs from a pivot";
    EXPECT_TRUE(view->cameraZoomPosition && view->defaultUnderWaterPosition);
    // The vehicle stands at the origin, so this world height is also the mount's height relative
    // to the hull.
    EXPECT_LT(view->defaultUnderWaterPosition->position().y, -1.0f);
    auto* model = v->transform()->find("Model");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->gameObject()->getComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(model->gameObject()->getComponent<MeshRenderer>()->mesh, std::string("vehicles/") + GetParam());
    EXPECT_FALSE(v->weapons.torpedoGateways.empty());
    for (auto& tube : v->weapons.torpedoGateways)
        EXPECT_TRUE(tube);
    EXPECT_TRUE(v->weapons.rocketGetway);
    EXPECT_GT(v->weapons.torpedoDamage, 0.0f);
    EXPECT_NE(v->transform()->find("GunMount1"), nullptr);
    EXPECT_TRUE(v->effects.teamLable && v->effects.slider && v->effects.sliderFill &&
                v->effects.teamLabelFlag);
    EXPECT_FALSE(v->effects.teamLable->activeSelf()) << "shown by the label routine";
    EXPECT_EQ(v->effects.slider->fillRect.get(), v->effects.sliderFill.get());
    EXPECT_FALSE(v->effects.bubbles.empty());
    EXPECT_EQ(v->effects.maxBubbleCount, v->effects.bubbles.front()->maxParticles);
    // The label is checked as hidden before this frame and again after it, because running the
    // frame is what shows it on ships.
    w.frame();
    // Ships show their team label; a submarine keeps its label hidden.
    EXPECT_EQ(v->effects.teamLable->activeSelf(), !submarine);
    if (!submarine) EXPECT_EQ(v->effects.teamLable->getComponentInChildren<Text>(true)->text, "TEAM");
}

TEST_P(VehicleTemplateTest, FloatsUprightAtItsWaterlineAndRightsItselfAfterAHeel) {
    VehicleWorld w;
    LogCapture log;
    WaterVehicleScript* v = load(w, log);
    ASSERT_NE(v, nullptr);
    w.seconds(10.0);
    EXPECT_NEAR(v->centerOfMassHeight(), 0.0f, 0.3f);
    EXPECT_LT(fromLevel(v->transform()->eulerAngles().z), 1.5f);
    EXPECT_LT(fromLevel(v->transform()->eulerAngles().x), 1.5f);
    v->transform()->setRotation(Rotations::euler(0, 0, 20));
    w.seconds(15.0);
    EXPECT_LT(fromLevel(v->transform()->eulerAngles().z), 3.0f) << "rights itself after a 20 degree heel";
    EXPECT_NEAR(v->centerOfMassHeight(), 0.0f, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, VehicleTemplateTest, ::testing::ValuesIn(catalogueNames),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "USS Freedom" becomes USS_Freedom. The cast matters
                             // because isalnum() is undefined for negative char values.
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(VehicleTemplates, EveryCatalogueVehicleHasATemplate) {
    VehicleWorld w;
    Vehicles& catalogue = Vehicles::instance();
    // The same number as catalogueNames has entries; a vehicle added to the catalogue needs a name
    // there too before the parameterised tests cover it.
    ASSERT_EQ(catalogue.vehicleCount(), 8);
    for (int i = 0; i < catalogue.vehicleCount(); ++i)
        EXPECT_NE(Resources::load("PlayerShips/" + catalogue.getByIndex(i)->name), nullptr) << i;
}

} // namespace
} // namespace iw::test
