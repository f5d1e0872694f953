// Fixture for weapon tests: the shipped content, a camera with the launcher and its counter, the weapon menu.
#pragma once

#include "destruction/destruction_fixture.h"
#include "explosions/charge.h"
#include "platform/physics/physics_world.h"
#include "support/physics_helpers.h"
#include "weapons/slite.h"
#include "weapons/weaponer.h"

#include <string>

namespace destruct::test {

class WeaponsTest : public DestructionTest {
  protected:
    static void SetUpTestSuite();
    WeaponsTest();

    /// A camera at `eye` looking along +Z with the shipped launcher and a counter text; runs one frame.
    SLite& launcher(Vec3 eye = {0, 12, -10});
    /// Turns the launcher's camera to look at `point`.
    void aimAt(Vec3 point);
    /// The player rig with camera and launcher, a canvas and the weapon menu; the scene runs one frame.
    Weaponer& menu();
    /// A loaded template by name; fails the test when missing.
    const Template& shipped(const std::string& name);
    /// Spawns a template as the launcher would, at `pos` with `rot`.
    Entity* spawn(const std::string& name, Vec3 pos, Quat rot = Quat::identity());
    /// Runs frames until `done` holds (at most `limit` frames); false when it never did.
    template <class F> bool runUntil(F done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    int rockets() { return scene().countWithTag("Rocket"); }
    std::string counter();

    Entity* eye_ = nullptr;
    Entity* canvas_ = nullptr;
};

} // namespace destruct::test
