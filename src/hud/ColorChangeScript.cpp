/*
 * Shifts the text's red, green and blue by one equal step per update() and reverses at the limits.
 */
#include "hud/ColorChangeScript.h"

#include "platform/fields.h"
#include "platform/ui.h"

namespace iw {

void ColorChangeScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("textMesh", textMesh);
    v.field("range", range);
    v.field("changeValue", changeValue);
    v.field("toDown", toDown);
}

void ColorChangeScript::start() {
    if (!textMesh) textMesh = getComponent<Text>();
    if (textMesh) startColor = textMesh->color;
}

void ColorChangeScript::update() {
    if (!textMesh) return;
    Color c = textMesh->color;
    const float d = toDown ? -changeValue : changeValue;
    c.r += d;
    c.g += d;
    c.b += d;
    c.a = 1;
    // Red alone decides the turn: from 1 with range 0.5 and step 0.016 it falls 32 frames to
    // 0.488, then rises.
    if (toDown && (c.r < startColor.r - range || c.r <= 0))
        toDown = false;
    else if (!toDown && (c.r > startColor.r + range || c.r >= 1))
        toDown = true;
    textMesh->color = c;
}

} // namespace iw
