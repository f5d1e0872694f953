// Graphic: what the renderer draws for a widget (Text, Image), with its colour and hit-test flag.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace destruct {

class Graphic : public Component {
  public:
    /// Tint with opacity in `a` (0 transparent, 1 opaque).
    Color color{1, 1, 1, 1};
    /// Receives touches: hit-testing stops at it (and routes to its parents' handlers).
    bool raycastTarget = true;

    void visitFields(FieldVisitor& v) override {
        v.field("color", color);
        v.field("raycastTarget", raycastTarget);
    }
};

} // namespace destruct
