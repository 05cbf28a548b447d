/*
 * Exposes the page's two text references to the field visitor, nothing more.
 */
#include "game/LoadingMenuScript.h"

#include "platform/fields.h"

namespace iw {

void LoadingMenuScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("title", title);
    v.field("description", description);
}

} // namespace iw
