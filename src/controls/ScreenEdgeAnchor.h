#pragma once
// Pins a group of on-screen controls to the left or right edge of the UI camera's view, whose
// width is the screen's aspect ratio (the view is one unit high and centred on x = 0). It follows
// the screen when the window changes shape.
#include "platform/engine.h"

namespace iw {

class ScreenEdgeAnchor : public Component {
public:
    /// Which edge; left wins when both are set, neither leaves the object where it is.
    bool left = false;
    bool right = false;

    /// Content fields: left, right.
    void visitFields(FieldVisitor& v) override;
    /// Before the first frame: moves the object to its edge.
    void start() override;
    /// Every frame: moves it again when the screen's aspect ratio changed.
    void update() override;

private:
    void pin();
    int _width = 0;
    int _height = 0;
};

} // namespace iw
