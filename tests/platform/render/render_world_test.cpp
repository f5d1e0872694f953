// The render world's registry follows what is enabled and active, through removals and deactivation.
#include "support/scene_test_context.h"

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_world.h"
#include "platform/render/screen_effect.h"
#include "platform/scene/entity.h"

#include <algorithm>

namespace destruct::test {
namespace {

using RenderWorldRegistry = SceneTestContext;

// Builds small scenes and checks what the scene's RenderWorld lists and which camera and
// projection would be used. Activating or deactivating an entity shows in the lists at once, with
// no frame in between, while a destroyed entity is checked only after a frame has run.
bool holds(RenderWorld& w, MeshRenderer* r) {
    auto& v = w.renderers.items();
    return std::find(v.begin(), v.end(), r) != v.end();
}

TEST_F(RenderWorldRegistry, RenderersAreListedWhileEnabledAndActive) {
    Entity* parent = entity("parent");
    std::vector<MeshRenderer*> rs;
    for (int i = 0; i < 5; ++i)
        rs.push_back(entity("b" + std::to_string(i), {}, parent)->add<MeshRenderer>());
    auto& world = scene().system<RenderWorld>();
    EXPECT_EQ(world.renderers.size(), 5u);

    rs[1]->setEnabled(false);
    scene().destroy(&rs[3]->entity());
    frames(1);
    EXPECT_EQ(world.renderers.size(), 3u);
    EXPECT_FALSE(holds(world, rs[1]));
    // Index 3 is left out because its entity has been destroyed and the pointer must not be used
    // again.
    for (int i : {0, 2, 4})
        EXPECT_TRUE(holds(world, rs[size_t(i)])) << i;

    parent->setActive(false);
    EXPECT_EQ(world.renderers.size(), 0u) << "an inactive parent hides its children";
    parent->setActive(true);
    rs[1]->setEnabled(true);
    // Reactivating the parent brings back the three enabled ones, and enabling rs[1] makes four;
    // the destroyed one stays gone.
    EXPECT_EQ(world.renderers.size(), 4u);
}

TEST_F(RenderWorldRegistry, MainCameraPrefersTheTaggedOne) {
    auto* first = entity("first")->add<Camera>();
    Entity* tagged = entity("tagged");
    tagged->setTag("MainCamera");
    auto* main = tagged->add<Camera>();
    // The untagged camera was added first, so order of creation alone would give the wrong answer.
    EXPECT_EQ(Camera::main(scene()), main);
    tagged->setActive(false);
    // With the tagged entity inactive the search falls back to an untagged camera instead of
    // finding nothing.
    EXPECT_EQ(Camera::main(scene()), first);
}

TEST_F(RenderWorldRegistry, ScreenEffectsAreOnWhileTheirEntitiesAreActive) {
    Entity* vignette = entity("vignette");
    vignette->add<ScreenEffect>()->effect = "vignette";
    auto& world = scene().system<RenderWorld>();
    EXPECT_EQ(world.effects().size(), 1u);
    vignette->setActive(false);
    EXPECT_TRUE(world.effects().empty());
}

TEST_F(RenderWorldRegistry, CameraProjectionRoundTrips) {
    Entity* e = entity("cam", {1, 2, 3});
    e->transform().setRotation(Quat::euler(20, 30, 0));
    auto* cam = e->add<Camera>();
    // An aspect other than 1 makes the horizontal and vertical scales differ, so mixing them up
    // would show.
    cam->aspect = 1.5f;
    Vec3 dir = cam->viewportPointToDirection(0.8f, 0.3f);
    // The factor 7 is arbitrary: every point ahead on the same ray lands on the same viewport
    // point.
    Vec3 vp = cam->worldToViewportPoint(e->transform().position() + dir * 7);
    EXPECT_NEAR(vp.x, 0.8f, 1e-4);
    EXPECT_NEAR(vp.y, 0.3f, 1e-4);
    Vec3 centre = cam->viewportPointToDirection(0.5f, 0.5f);
    EXPECT_NEAR(dot(centre, e->transform().forward()), 1, 1e-5) << "the viewport centre looks forward";
}

} // namespace
} // namespace destruct::test
