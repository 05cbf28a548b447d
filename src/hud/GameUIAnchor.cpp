/*
 * Places the group by the screen's aspect ratio, once at start or repeatedly with refresh: 1600 by
 * 900 gives x = -0.89 or 0.89.
 */
#include "hud/GameUIAnchor.h"

#include <algorithm>

#include "platform/fields.h"
#include "platform/input.h"

namespace iw {

void GameUIAnchor::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("right", right);
    v.field("left", left);
    v.field("refresh", refresh);
    v.field("ratio", ratio);
}

void GameUIAnchor::start() {
    doRefresh();
    if (refresh) invokeRepeating("doRefresh", refreshInterval, refreshInterval);
}

void GameUIAnchor::doRefresh() {
    // The original scale is kept once; scaling the current one at ratio 0.5 would give 0.5, then
    // 0.25 on the next refresh.
    if (!_measured) {
        _scale = transform()->localScale();
        _measured = true;
    }
    const int height = std::max(1, Screen::height());
    ratio = static_cast<float>(Screen::width()) / static_cast<float>(height);
    Vector3 p = transform()->position();
    if (left)
        p.x = -ratio * 0.5f;
    else if (right)
        p.x = ratio * 0.5f;
    transform()->setPosition(p);
    transform()->setLocalScale(_scale * std::min(1.0f, ratio));
}

} // namespace iw
