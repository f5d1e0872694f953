// TerrainRelief: shapes an environment's terrain from seeded noise around a flat building site.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

/// On the terrain entity, before its TerrainController: at activation it writes hills (fractal value
/// noise), an outward rise and craters into the Terrain's height map, keeping the samples within
/// `flatRadius` of the world origin at the terrain's `baseHeight`, where maps are built.
class TerrainRelief : public Component {
    DESTRUCT_COMPONENT(TerrainRelief)
  public:
    int seed = 1;           ///< noise and crater seed; the same seed always gives the same ground
    float hills = 0.1f;     ///< height of the noise at full strength, as a fraction of the terrain height
    float featureSize = 60; ///< metres across the largest hills
    int octaves = 4;        ///< noise layers, each half the size and half the height of the last
    float rise = 0; ///< extra height per 100 m beyond the flat site, as a fraction of the terrain height
    float flatRadius = 40;     ///< metres around the origin kept flat
    float blend = 30;          ///< metres over which the relief fades in beyond the flat site
    int craters = 0;           ///< bowls pressed into the relief beyond the site
    float craterSize = 12;     ///< largest crater radius, metres
    float craterDepth = 0.04f; ///< crater depth as a fraction of the terrain height

    void visitFields(FieldVisitor& v) override;
    void awake() override;

    /// Normalised height at a world point of the terrain (the sample written there).
    float heightAt(float worldX, float worldZ) const;
};

} // namespace destruct
