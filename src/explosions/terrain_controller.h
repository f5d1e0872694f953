// TerrainController: keeps the terrain's starting heights and swaps them with the heights of the game.
#pragma once

#include "platform/render/terrain.h"
#include "platform/scene/component.h"

#include <memory>

namespace destruct {

class TerrainController : public Component {
    DESTRUCT_COMPONENT(TerrainController)
  public:
    std::shared_ptr<TerrainData> terDat; ///< the height map taken at activation
    HeightBlock stHeights;               ///< heights at activation
    HeightBlock gameHeights;             ///< heights saved by the last StartHeights; empty until then
    float offX = 0;
    float offZ = 0;
    Ref<Terrain> ter;

    void visitFields(FieldVisitor& v) override;
    /// Takes the snapshot of the starting heights.
    void awake() override;
    /// The scene ends (the game quits or loads another scene): the designed ground comes back.
    void onDestroy() override;

    /// Saves the current heights as the game's and restores the starting heights.
    void StartHeights();
    /// Puts the saved game heights back into the terrain's current data.
    void LastHeights();
};

} // namespace destruct
