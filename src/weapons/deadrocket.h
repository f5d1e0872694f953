// Deadrocket: a launch start that slides the projectile down its own axis, then releases it with a push.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

/// Expects a kinematic body on its entity. For 0.06 s of game time (or until it meets the terrain) the
/// projectile slides along its own down axis; then it turns dynamic, gets a push forward and the
/// behaviour leaves.
class Deadrocket : public Component {
    DESTRUCT_COMPONENT(Deadrocket)
  public:
    void start() override;
    void update() override;
    void onCollisionEnter(const Collision& c) override;

    /// Waits 0.06 s of game time, releases the body with a forward push and removes the behaviour.
    Routine Example();

  private:
    void release();
};

} // namespace destruct
