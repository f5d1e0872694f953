// A landing's contact impulse on every kind of ground: what the bodies exchanged, m times the change of
// velocity, whichever shape the ground has.
#include "support/physics_helpers.h"
#include "support/scene_test_context.h"

#include "platform/core/mesh_data.h"
#include "platform/physics/height_field_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/plane_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <algorithm>
#include <functional>

namespace destruct::test {
namespace {

// Drops boxes onto one kind of ground after another and compares the impulse reported at the
// landing with the momentum the box really lost. A Ground carries a name and a function that
// builds it, and the parameterised test runs once for each. Within a run the ground stays while
// three boxes follow one another, so a box has to be gone before the next is made. The velocity is
// read before every frame, because after the landing frame the fall speed is lost.
struct Ground {
    const char* name;
    std::function<void(Scene&)> make; ///< a ground whose surface is at height 0
};

class GroundImpulse : public SceneTestContext, public ::testing::WithParamInterface<Ground> {};

TEST_P(GroundImpulse, ALandingReportsTheImpulseThatStoppedIt) {
    GetParam().make(scene());
    struct Drop {
        Vec3 size;
        float mass, height, yaw;
    };
    // Flat and tilted boxes, a slab and a cube at an angle: the landing must not depend on how many
    // corners the ground finds in the first step.
    for (Drop d :
         {Drop{{1, 1, 1}, 2, 1.2f, 0}, Drop{{2, 0.5f, 1}, 5, 0.6f, 30}, Drop{{1, 1, 1}, 1, 2.5f, 45}}) {
        // Adding half the height makes `height` the gap under the box: the slab's centre starts at
        // 0.6 + 0.25 = 0.85. The yaw turns it about the vertical and leaves that gap as it is.
        Entity* box = makeBox(scene(), {0, d.height + d.size.y / 2, 0}, d.size, d.mass);
        box->transform().setRotation(Quat::euler(0, d.yaw, 0));
        auto* probe = box->add<PhysicsProbe>();
        Rigidbody* body = box->get<Rigidbody>();
        float before = 0;
        // The time limit ends the loop if no contact is ever reported. It is scene time shared by
        // all three drops, whose falls take about 0.49, 0.35 and 0.71 s, with 0.3 s of settling
        // after each.
        while (probe->contacts.empty() && clock().time < 3) {
            before = body->velocity().y;
            frames(1);
        }
        ASSERT_EQ(probe->contacts.size(), 1u) << GetParam().name;
        simulate(0.3);
        // Once the box rests, its velocity is near 0 and `before` is negative, so the result is
        // positive. The first drop lands at about 4.85 m/s, which makes 2 x 4.85 = 9.7 N s.
        float exchanged = d.mass * (body->velocity().y - before);
        EXPECT_NEAR(probe->contacts[0].impulse.y, exchanged, 0.1f * exchanged)
            << GetParam().name << ": a " << d.mass << " kg box dropped " << d.height << " m";
        scene().destroy(box);
        // The removal takes effect with the frame, before the next box appears over the same spot.
        frames(1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryShape, GroundImpulse,
    ::testing::Values(Ground{"plane", [](Scene& s) { s.createEntity("plane")->add<PlaneCollider>(); }},
                      Ground{"box", [](Scene& s) { makeFloor(s, 0); }},
                      Ground{"mesh",
                             [](Scene& s) {
                                 MeshLibrary::global().add(
                                     "test/impulse_floor",
                                     std::make_shared<MeshData>(destruct::makePlane(40)));
                                 auto* mesh = s.createEntity("mesh")->add<MeshCollider>();
                                 mesh->mesh = "test/impulse_floor";
                                 // Leaves the mesh as triangles, so that the box lands on a
                                 // triangle surface and not on a hull.
                                 mesh->convex = false;
                             }},
                      Ground{"height field",
                             [](Scene& s) {
                                 Entity* terrain = s.createEntity("terrain");
                                 // The field extends from its corner, so -20 centres its 40 m
                                 // under the drop. Samples of 0.5 in a range of 4 m lie 2 m up,
                                 // which the -2 brings back to height 0.
                                 terrain->transform().setPosition({-20, -2, -20});
                                 auto* field = terrain->add<HeightFieldCollider>();
                                 field->size = {40, 4, 40};
                                 // Nine samples a side, 81 in all.
                                 field->setHeights(9, std::vector<float>(81, 0.5f));
                             }}),
    [](const auto& info) {
        // GoogleTest allows no spaces in the names of parameterised tests, so "height field"
        // becomes "height_field".
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

} // namespace
} // namespace destruct::test
