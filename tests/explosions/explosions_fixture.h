// Fixture for explosion and hazard tests: the destruction scene plus free bodies, volumes and a clock set-up.
#pragma once

#include "destruction/destruction_fixture.h"
#include "explosions/explosion.h"
#include "platform/physics/sphere_collider.h"

namespace destruct::test {

class ExplosionsTest : public DestructionTest {
  protected:
    /// Game seconds per physics step and real seconds per frame, at time scale `scale`.
    void pace(float fixedStep, double frame, float scale = 1);
    /// A 0.5 m ball with a body of `mass` that ignores gravity unless told.
    Entity* ball(Vec3 pos, float mass = 1, bool gravity = false);
    /// A plain volume at `pos` with its parameters written after creation, as charges do.
    Explosion* volume(Vec3 pos, float hit, float distance, float duration, float maxRadTime = 0.1f);
    /// Loads a template shipped in assets/templates ("hazards/tornado") into the global library.
    const Template& shipped(const std::string& name);
    /// Runs frames until `done` holds (at most `limit` frames); false when it never did.
    template <class F> bool runUntil(F done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
};

} // namespace destruct::test
