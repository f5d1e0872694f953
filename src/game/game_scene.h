// The main game scene (build number 0): the rig, the map flow, the environments and every interface.
#pragma once

namespace destruct {

class Scene;

/// Where the rig stands before the map flow's first step back, and how it looks at the build site.
struct GameStartPose {
    static constexpr float kX = 0, kY = 17, kZ = -26;
    static constexpr float kPitch = 8; ///< degrees down
};

/// Assembles the main scene from the loaded content (templates, materials, the map catalogue).
void buildGameScene(Scene& scene);

} // namespace destruct
