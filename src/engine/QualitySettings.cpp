/*
 * Holds the process-wide QualitySettings object, built on first use.
 */
#include "platform/render.h"

namespace iw {

QualitySettings& QualitySettings::current() {
    static QualitySettings settings;
    return settings;
}

} // namespace iw
