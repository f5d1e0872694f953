// Offer: the world-bounds trigger that disposes of everything falling out of the world.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

/// Sits on a large trigger volume around the playing area.
class Offer : public Component {
    DESTRUCT_COMPONENT(Offer)
  public:
    /// Where the player rig is put back when it falls out.
    static constexpr Vec3 kPlayerReturn{25, 60, 25};

    /// Player back to the start, fragments gone, ragdolls taken back with their spawn, the rest removed;
    /// editor previews and ragdoll roots are spared.
    void onTriggerEnter(Collider& other) override;
};

} // namespace destruct
