/*
 * Checks the Registry's named values: a name that was never set reads as zero or empty, and a
 * later set replaces the earlier value. The names carry a test prefix to keep them apart from
 * names used elsewhere.
 */
#include <gtest/gtest.h>

#include "PrefsFixture.h"
#include "data/Registry.h"
#include "platform/prefs.h"

namespace iw {
namespace {

using RegistryTest = test::PrefsFixture;

TEST_F(RegistryTest, AbsentNamesGiveZeroOrEmpty) {
    EXPECT_EQ(Registry::getInt("RegistryTest.absent"), 0);
    EXPECT_EQ(Registry::getFloat("RegistryTest.absent"), 0.0f);
    EXPECT_EQ(Registry::getString("RegistryTest.absent"), "");
}

TEST_F(RegistryTest, SettersReplaceTheValue) {
    Registry::setInt("RegistryTest.n", 3);
    Registry::setInt("RegistryTest.n", -4);
    Registry::setFloat("RegistryTest.f", 1.5f);
    Registry::setFloat("RegistryTest.f", 2.25f);
    Registry::setString("RegistryTest.s", "one");
    Registry::setString("RegistryTest.s", "two");
    EXPECT_EQ(Registry::getInt("RegistryTest.n"), -4);
    EXPECT_EQ(Registry::getFloat("RegistryTest.f"), 2.25f);
    EXPECT_EQ(Registry::getString("RegistryTest.s"), "two");
}

// One call writes two places under different keys: the Registry under the plain name, and the
// preference store under the same name with the prefix Memory_.
TEST_F(RegistryTest, SelectedVehicleIsRecordedInTheRegistryAndTheStore) {
    Registry::setSelectedVehicle("Metal Shark");
    EXPECT_EQ(Registry::getSelectedVehicle(), "Metal Shark");
    EXPECT_EQ(Registry::getString("SelectedVehicleName"), "Metal Shark");
    EXPECT_EQ(PlayerPrefs::getString("Memory_SelectedVehicleName"), "Metal Shark");
}

} // namespace
} // namespace iw
