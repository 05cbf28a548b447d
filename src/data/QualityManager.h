#pragma once
// The graphics quality mode, kept in the preference store, and its application to the renderer's
// quality settings. The nuclear strike and the water surface read the mode.
namespace iw {

class QualityManager {
public:
    QualityManager() = delete;

    enum class QualityMode { NONE = 0, LOW = 1, NORMAL = 2, HIGH = 3, SUPER = 4 };

    /// The mode used when none is stored.
    static constexpr QualityMode defaultMode = QualityMode::HIGH;

    /// The stored mode (defaultMode when none is stored or the text is not a mode name).
    static QualityMode currentMode();
    /// Remembers the mode as the one applied and stores its name.
    static void setCurrentMode(QualityMode mode);

    /// Applies a mode to the renderer's quality settings (anti-aliasing and shadows off, anisotropic
    /// filtering by mode) and stores it. Does nothing when the mode is the one last applied.
    static void setQualitySettings(QualityMode mode);

private:
    static inline QualityMode _currentMode = QualityMode::NONE; // the mode last applied
};

} // namespace iw
