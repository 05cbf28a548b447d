#pragma once
// A menu that slides in from startPosition − moveVector to startPosition on show() and back out
// on hide(), after which it switches itself off.
#include <string>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class MenuSlideEffect : public Component {
public:
    /// Zero: the object's position when created.
    Vector3 startPosition{0, 0, 0};
    Vector3 moveVector{5.5f, 10, 0};
    /// Interpolation factor per frame.
    float speed = 0.038f;
    /// "", "show" or "hide".
    std::string command;

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void update() override;
    void show();
    void hide();

    static constexpr float shownDistance = 0.001f;
    static constexpr float hiddenDistance = 0.1f;
};

} // namespace iw
