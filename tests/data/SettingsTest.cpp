/*
 * Checks how control type, sensitivity, free preferences and quality mode travel between static
 * settings and the preference store. The fixture replaces the store for each test, but the static
 * values live on from one test to the next. Tests therefore first put the static value they depend
 * on into a known state, and the control type tests set it again at the end.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "PrefsFixture.h"
#include "data/GameSettings.h"
#include "data/QualityManager.h"
#include "platform/prefs.h"
#include "platform/render.h"

namespace iw {
namespace {

using SettingsTest = test::PrefsFixture;
using ControlType = GameSettings::controlType;
using Mode = QualityManager::QualityMode;

// With no control type in memory, the stored name decides. An absent, empty or unknown name gives
// LRButtons, and that name is written back, so Joystick in the store is replaced.
TEST_F(SettingsTest, ControlTypeFallsBackToTheStoreThenToButtons) {
    struct Case {
        std::optional<std::string> stored;
        ControlType expected;
        std::string storedAfter;
    };
    const Case cases[] = {
        {std::nullopt, ControlType::LRButtons, "LRButtons"},
        {"", ControlType::LRButtons, "LRButtons"},
        {"Gyro", ControlType::Gyro, "Gyro"},
        {"SWheel", ControlType::SWheel, "SWheel"},
        {"Joystick", ControlType::LRButtons, "LRButtons"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(absent)"));
        PlayerPrefs::deleteKey("ControlType");
        if (c.stored) PlayerPrefs::setString("ControlType", *c.stored);
        // None stands for not loaded yet. Without this line the value from the previous case would
        // be returned and the store never consulted.
        GameSettings::currentControlTypeSetting = ControlType::None;

        EXPECT_EQ(GameSettings::getControlType(), c.expected);
        EXPECT_EQ(GameSettings::currentControlTypeSetting, c.expected);
        EXPECT_EQ(PlayerPrefs::getString("ControlType"), c.storedAfter);
    }
    // The fixture does not restore this static value, so it is set here for the tests that follow.
    GameSettings::currentControlTypeSetting = ControlType::SWheel;
}

TEST_F(SettingsTest, SetControlTypeStoresItsName) {
    GameSettings::setControlType(ControlType::Gyro);
    EXPECT_EQ(PlayerPrefs::getString("ControlType"), "Gyro");
    EXPECT_EQ(GameSettings::getControlType(), ControlType::Gyro);
    GameSettings::currentControlTypeSetting = ControlType::SWheel;
}

// Zero is raised to 0.001 before it is stored, so the getter and the store agree; 0.25 passes
// unchanged.
TEST_F(SettingsTest, SensitivityOfZeroBecomesTheMinimum) {
    GameSettings::setSensitivity(0.0f);
    EXPECT_EQ(GameSettings::sensitivity(), 0.001f);
    EXPECT_EQ(PlayerPrefs::getFloat("sensitivity"), 0.001f);
    GameSettings::setSensitivity(0.25f);
    EXPECT_EQ(GameSettings::sensitivity(), 0.25f);
    EXPECT_EQ(PlayerPrefs::getFloat("sensitivity"), 0.25f);
}

TEST_F(SettingsTest, PreferencesByName) {
    EXPECT_EQ(GameSettings::getPreference("SettingsTest.absent"), "");
    GameSettings::setPreference("SettingsTest.p", "value");
    EXPECT_EQ(PlayerPrefs::getString("SettingsTest.p"), "value");
    EXPECT_EQ(GameSettings::getPreference("SettingsTest.p"), "value");
}

TEST_F(SettingsTest, QualityModeIsStoredByName) {
    EXPECT_EQ(QualityManager::currentMode(), Mode::HIGH);
    QualityManager::setCurrentMode(Mode::LOW);
    EXPECT_EQ(PlayerPrefs::getString("QualityManager_qualitymode"), "LOW");
    EXPECT_EQ(QualityManager::currentMode(), Mode::LOW);
    // Writing an unknown name straight into the store shows that the mode is read from there on
    // each call, and that unknown names, like a missing one, give HIGH.
    PlayerPrefs::setString("QualityManager_qualitymode", "ULTRA");
    EXPECT_EQ(QualityManager::currentMode(), Mode::HIGH);
}

TEST_F(SettingsTest, QualityModesSetTheRendererSettings) {
    using Aniso = QualitySettings::AnisotropicFiltering;
    struct Case {
        Mode mode;
        Aniso anisotropic;
        const char* stored;
    };
    const Case cases[] = {{Mode::LOW, Aniso::Disable, "LOW"},
                          {Mode::NORMAL, Aniso::Disable, "NORMAL"},
                          {Mode::HIGH, Aniso::Enable, "HIGH"},
                          {Mode::SUPER, Aniso::ForceEnable, "SUPER"}};
    QualityManager::setQualitySettings(Mode::NONE); // forget the mode other tests applied
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        QualitySettings& settings = QualitySettings::current();
        // Both settings are given values that no mode here leaves in place, so the checks below
        // prove that the call wrote them.
        settings.antiAliasing = 8;
        settings.shadows = QualitySettings::Shadows::All;

        QualityManager::setQualitySettings(c.mode);
        EXPECT_EQ(settings.antiAliasing, 0);
        EXPECT_EQ(settings.shadows, QualitySettings::Shadows::Disable);
        EXPECT_EQ(settings.anisotropicFiltering, c.anisotropic);
        EXPECT_EQ(PlayerPrefs::getString("QualityManager_qualitymode"), c.stored);
    }
}

// Applying the mode already in force returns without touching the renderer. The hand-set 4 acts as
// a marker: it survives the second SUPER and is overwritten with 0 once the mode changes to
// NORMAL.
TEST_F(SettingsTest, ApplyingTheSameModeAgainChangesNothing) {
    // NONE clears the remembered mode, so the SUPER that follows is applied even if another test
    // left SUPER in force.
    QualityManager::setQualitySettings(Mode::NONE);
    QualityManager::setQualitySettings(Mode::SUPER);
    QualitySettings& settings = QualitySettings::current();
    settings.antiAliasing = 4;

    QualityManager::setQualitySettings(Mode::SUPER);
    EXPECT_EQ(settings.antiAliasing, 4);

    QualityManager::setQualitySettings(Mode::NORMAL);
    EXPECT_EQ(settings.antiAliasing, 0);
}

} // namespace
} // namespace iw
