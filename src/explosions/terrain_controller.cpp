// TerrainController: the height snapshot taken at activation and the two swaps.
#include "explosions/terrain_controller.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

namespace destruct {

// Keeps two copies of a terrain's heights, those found at awake and those last saved in play, and
// swaps them through the terrain's height data. StartHeights has to run before LastHeights has
// anything to put back. Without a terrain at awake both do nothing.
DESTRUCT_REGISTER_COMPONENT(TerrainController);

namespace {
HeightBlock allHeights(const TerrainData& d) {
    return d.getHeights(0, 0, d.resolution(), d.resolution());
}
} // namespace

void TerrainController::visitFields(FieldVisitor& v) {
    v.field("offX", offX);
    v.field("offZ", offZ);
    v.field("ter", ter);
}

void TerrainController::awake() {
    Terrain* terrain = entity().get<Terrain>();
    ter = terrain;
    if (!terrain) return;
    terDat = terrain->terrainData();
    Vec3 pos = transform().position();
    float res = static_cast<float>(terDat->resolution());
    // Turns the negated position into height samples: x -50, size 100 and resolution 512 give 256.
    offX = terrain->size.x != 0 ? -(pos.x / terrain->size.x) * res : 0;
    offZ = terrain->size.z != 0 ? -(pos.z / terrain->size.z) * res : 0;
    stHeights = allHeights(*terDat);
}

void TerrainController::onDestroy() {
    StartHeights();
}

void TerrainController::StartHeights() {
    if (stHeights.empty() || !terDat) return;
    // Saved before the overwrite below. A second call in a row would save the starting heights as
    // the game's.
    gameHeights = allHeights(*terDat);
    terDat->setHeights(0, 0, stHeights);
}

void TerrainController::LastHeights() {
    if (gameHeights.empty()) return;
    if (Terrain* terrain = ter.get())
        terrain->setHeights(0, 0, gameHeights);
    else if (terDat)
        terDat->setHeights(0, 0, gameHeights);
}

} // namespace destruct
