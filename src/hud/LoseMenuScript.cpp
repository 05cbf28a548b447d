/*
 * Closes a lost game from start: it saves the preferences, zeroes the static throttle value and
 * schedules by name the call that pauses the timer.
 */
#include "hud/LoseMenuScript.h"

#include "controls/InputManager.h"
#include "game/TimerUtil.h"
#include "platform/fields.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace iw {

void LoseMenuScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("description", description);
}

void LoseMenuScript::start() {
    PlayerPrefs::save();
    InputManager::thrust = 0;
    invoke("finish", finishDelay);
}

void LoseMenuScript::finish() { TimerUtil::pause(); }

} // namespace iw
