// MouseLookRotator: a ready-made camera look that turns its entity by drags on the open scene.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace destruct {

/// Drags that did not begin on a widget (the mouse held down, or a finger) turn the entity: every 10 pixels
/// turn it by `rotationSpeed` degrees, pitch held to -90..90, on top of its rotation at start. The pause
/// menu reads `rotationSpeed` as the look sensitivity and sets it to 0 while paused.
class MouseLookRotator : public Component {
    DESTRUCT_COMPONENT(MouseLookRotator)
  public:
    float rotationSpeed = 1; ///< degrees per 10 pixels of drag

    void visitFields(FieldVisitor& v) override { v.field("rotationSpeed", rotationSpeed); }
    void start() override;
    void update() override;

    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }

  private:
    Quat base_;
    float yaw_ = 0, pitch_ = 0;
};

} // namespace destruct
