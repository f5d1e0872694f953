// TimeHold: the menus and switches that keep game time stopped while they are open or on.
#pragma once

#include "platform/scene/component.h"

#include <functional>
#include <vector>

namespace destruct {

/// While any holder's test is true, the settings record keeps the time scale at 0 whatever speed is
/// asked for; the speed is still remembered and applies once the last holder lets go. A holder reads
/// as gone with its owner, so a reloaded scene never stays frozen by a dead menu.
class TimeHold {
  public:
    /// Registers `owner`'s test (again: replaces it); the test is read on every speed change.
    static void add(Component& owner, std::function<bool()> holds);
    /// true while a live holder's test is true.
    static bool held();

  private:
    struct Holder {
        Ref<Component> owner;
        std::function<bool()> holds;
    };
    static inline std::vector<Holder> holders_;
};

} // namespace destruct
