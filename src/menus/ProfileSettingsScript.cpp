/*
 * Copies the profile's nickname and flag sprite into the card's widgets whenever it is enabled,
 * after registering itself as the card that instance() returns.
 */
#include "menus/ProfileSettingsScript.h"

#include "data/PlayerModel.h"
#include "platform/fields.h"

namespace iw {

void ProfileSettingsScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("nickName", nickName);
    v.field("flag", flag);
}

void ProfileSettingsScript::onEnable() {
    _instance = this;
    updateData();
}

void ProfileSettingsScript::updateData() {
    PlayerModel& profile = PlayerModel::instance();
    if (Text* t = nickName.get()) t->text = profile.nickName();
    if (Image* image = flag.get()) image->sprite = profile.flagSprite();
}

} // namespace iw
