// The game's own templates made again from what their first build recorded: the same objects,
// components and field values as reading their JSON, for shells, effects, rockets, torpedoes and
// ships (templates placed in templates, fields set over them, references inside them).
#include <gtest/gtest.h>

#include "WeaponsWorld.h"
#include "engine/Content.h"
#include "platform/resources.h"
#include "support/TreeDescription.h"

using namespace iw;

namespace {

TEST(TemplateReplay, EveryBuildOfAGameTemplateMakesTheTreeItsJsonDescribes) {
    test::WeaponsWorld w;
    World& world = w.world;
    const char* paths[] = {
        "Shells/Shell_light",      "Shells/Shell_heavy",    "Effects/MuzzleSmoke",
        "Effects/ShellExplosion",  "Effects/Splash",        "Effects/NuclearBlast",
        "Rockets/Rocket",          "Torpedos/SmartTorpedo", "PlayerShips/Destroyer",
        "PlayerShips/Metal Shark", "ComputerShips/Cruiser", "ComputerShips/Patrol/USS Freedom"};
    Resources::unloadUnusedAssets(); // whatever earlier tests recorded is read again
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const Template* t = Resources::load(path);
        ASSERT_NE(t, nullptr);
        // Compared before awake (which moves fields on), then woken together.
        world.beginConstruction();
        GameObject* first = content::instantiateTemplate(world, *t, nullptr);
        EXPECT_NE(t->data().compiled, nullptr) << "a template that builds without a log line is recorded";
        GameObject* replayed = content::instantiateTemplate(world, *t, nullptr);
        GameObject* read = content::instantiateTemplateFromJson(world, *t, nullptr);
        ASSERT_TRUE(first && replayed && read);
        const nlohmann::json expected = test::describeTree(*read);
        EXPECT_EQ(test::describeTree(*first), expected);
        EXPECT_EQ(test::describeTree(*replayed), expected);
        EXPECT_LT(first->getInstanceID(), replayed->getInstanceID());
        world.endConstruction();
        EXPECT_EQ(test::describeTree(*replayed).dump(), test::describeTree(*read).dump()) << "after awake";
        for (GameObject* g : {first, replayed, read})
            Object::destroy(g);
        w.frame();
    }
}

} // namespace
