// AudioListener: the ears of the scene (usually on the camera) and the master volume.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

/// 3D sources are attenuated by their distance to this entity and panned by its right-hand axis.
/// The first enabled listener of a scene is the one heard; without one, the world origin listens.
class AudioListener : public Component {
    DESTRUCT_COMPONENT(AudioListener)
  public:
    /// Master volume of everything heard, 0 .. 1 (values outside are clamped when mixing); class-wide.
    static float volume;

    void onEnable() override;
    void onDisable() override;
};

} // namespace destruct
