// Quake: the earthquake's shaking ground, felt by what stands on it and seen in the terrain's heave.
#pragma once

#include "platform/core/math.h"
#include "platform/render/terrain.h"
#include "platform/scene/component.h"

namespace destruct {

/// Shakes the ground around its entity for `duration` seconds of game time: the terrain (when the
/// ground is one) heaves in rings running outward, and every body standing on the ground within
/// `radius` is rocked back and forth as the ground moves under it, so loose blocks slide and topple and
/// welded ones strain at their joints. The heights the terrain had are put back when it ends.
class Quake : public Component {
    DESTRUCT_COMPONENT(Quake)
  public:
    float radius = 18;      ///< metres around the epicentre; the shaking fades to nothing there
    float heave = 0.25f;    ///< metres the ground rises and falls at the epicentre
    float frequency = 1.2f; ///< ground waves a second of game time
    float wavelength = 10;  ///< metres between two crests of the heave
    float jolt = 7;         ///< m/s^2 of sideways shaking at the epicentre
    float standing = 1.2f;  ///< a body whose centre is this close above the ground stands on it
    float duration = 4;     ///< seconds of game time
    float fadeIn = 0.3f;    ///< seconds to full strength
    float fadeOut = 1;      ///< seconds from full strength to rest, at the end

    void visitFields(FieldVisitor& v) override;
    void start() override;
    void update() override;
    void onDestroy() override;

    /// Strength from 0 to 1 at `t` seconds into the quake: rising, held, then dying away.
    float envelope(float t) const;
    /// Whether the ground under it can heave (a terrain); bodies are rocked on any ground.
    bool heavesGround() const { return terrain_.get() != nullptr; }

  private:
    void heaveGround(float strength);
    void rockBodies(float strength);
    void restoreGround();

    Ref<Terrain> terrain_;
    int x0_ = 0, z0_ = 0; ///< first sample of the block the quake heaves
    HeightBlock calm_;    ///< the block's heights before the quake
    HeightBlock written_; ///< what the quake last wrote there
    Vec3 sway_{1, 0, 0};  ///< the main direction of the shaking, drawn once
    float elapsed_ = 0;
};

} // namespace destruct
