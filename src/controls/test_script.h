// TestScript: a one-line scene binding that loads the second scene.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

class TestScript : public Component {
    DESTRUCT_COMPONENT(TestScript)
  public:
    /// Loads the scene with build number 1 at the end of this frame.
    void NextLevel();
};

} // namespace destruct
