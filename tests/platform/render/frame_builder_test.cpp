// Frame gathering: instanced batches, glass order, drawn poses through parents, lights and effects.
#include "support/scene_test_context.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/frame_builder.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_world.h"
#include "platform/render/screen_effect.h"
#include "platform/render/terrain.h"
#include "platform/scene/entity.h"

namespace destruct::test {
namespace {

// These tests put a few entities in a scene, gather it once with buildFrame and read the resulting
// FramePacket, so they check what would be drawn without drawing it. Most scenes come from
// block(), which makes one renderable entity, and build(), which gathers the scene as it stands at
// that moment. Changes to transforms, materials or active state must therefore come before
// build(), and a later change needs a second call. Several tests add their objects out of the
// expected order, so that a packet left in creation order would fail.
class FrameBuilder : public SceneTestContext {
  protected:
    // Returns the renderer rather than the entity, since tests go on to tint its material or move
    // its transform. The mesh name doubles as the entity's name.
    MeshRenderer* block(const std::string& mesh, const std::string& material, Vec3 pos,
                        Entity* parent = nullptr) {
        Entity* e = entity(mesh, pos, parent);
        e->add<MeshFilter>()->mesh = mesh;
        auto* r = e->add<MeshRenderer>();
        r->materialName = material;
        return r;
    }
    // Each call fills a new packet, so nothing carries over from an earlier build. With the
    // default empty pose source, objects are drawn at their own transforms.
    FramePacket build(const PoseSource& poses = {}) {
        FramePacket p;
        buildFrame(scene(), 1.5f, poses, p);
        return p;
    }
};

// glm matrices are column-major, so model[3] is the fourth column, which holds the translation.
glm::vec3 origin(const InstanceData& i) {
    return glm::vec3(i.model[3]);
}

TEST_F(FrameBuilder, SameMeshAndLookShareOneBatchWhateverTheTint) {
    for (int i = 0; i < 50; ++i)
        block("cube", "Stone", {float(i), 0, 0});
    // A tint set through material() on one renderer must not split the batch: 50 plain and 5 red
    // cubes make the 55 instances expected below. The red ones are added last, which is why back()
    // is checked for the tint.
    for (int i = 0; i < 5; ++i)
        block("cube", "Stone", {0, float(i), 0})->material()->color = {1, 0, 0, 1};
    for (int i = 0; i < 3; ++i)
        block("sphere", "Stone", {0, 0, float(i)});
    block("cube", "Wood", {});
    FramePacket p = build();
    ASSERT_EQ(p.opaque.size(), 3u) << "stone cubes (tinted copies included), stone spheres, wood cubes";
    EXPECT_EQ(p.opaque[0].instances.size(), 55u);
    EXPECT_EQ(p.opaque[0].instances.back().color, glm::vec4(1, 0, 0, 1)) << "the tint travels per instance";
    EXPECT_EQ(p.opaque[1].instances.size(), 3u);
    EXPECT_EQ(p.opaque[2].texture, "wood");
    EXPECT_TRUE(p.transparent.empty());
}

TEST_F(FrameBuilder, GlassIsDrawnFarToNear) {
    Entity* cam = entity("cam", {0, 0, -10});
    cam->add<Camera>();
    // Seen from z = -10 these cubes are 15, 30, 8 and 22 away, and the sphere is 50 away. The
    // sphere's batch therefore goes before the cubes', whose farthest is 30, and the cubes are
    // sorted among themselves.
    for (float z : {5.0f, 20.0f, -2.0f, 12.0f})
        block("cube", "Glass", {0, 0, z});
    block("sphere", "Glass", {0, 0, 40});
    FramePacket p = build();
    ASSERT_EQ(p.transparent.size(), 2u);
    EXPECT_EQ(p.transparent[0].instances.size(), 1u) << "the batch reaching farthest draws first";
    std::vector<float> zs;
    for (auto& i : p.transparent[1].instances)
        zs.push_back(origin(i).z);
    EXPECT_EQ(zs, (std::vector<float>{20, 12, 5, -2}));
    EXPECT_FALSE(p.transparent[1].castShadows) << "glass casts no shadow";
}

TEST_F(FrameBuilder, DrawnPoseStartsAtTheNearestInterpolatedAncestor) {
    Entity* body = entity("body", {0, 5, 0});
    Entity* mid = entity("mid", {}, body);
    MeshRenderer* leaf = block("cube", "Stone", {}, mid);
    mid->transform().setLocalPosition({1, 0, 0});
    mid->transform().setLocalScale({2, 2, 2});
    leaf->transform().setLocalPosition({0, 0, 2});
    // Answers for the body alone. The leaf and mid get false, so their local transforms are
    // applied on top of the pose given for the body.
    PoseSource poses = [body](const Entity& e, Vec3& p, Quat& q) {
        if (&e != body) return false;
        p = {10, 0, 0};
        q = Quat::euler(0, 90, 0);
        return true;
    };
    FramePacket p = build(poses);
    ASSERT_EQ(p.opaque.size(), 1u);
    // Traced through: the leaf's (0,0,2) scaled by 2 is (0,0,4), and mid's offset makes it (1,0,4)
    // in the body's frame. The quarter turn gives (4,0,-1), and the body's drawn position moves
    // that to (14,0,-1).
    glm::vec3 at = origin(p.opaque[0].instances[0]);
    // body drawn at (10,0,0) turned 90 degrees about Y: local +X becomes -Z, +Z becomes +X.
    EXPECT_NEAR(at.x, 10 + 4, 1e-4) << "mid's scale 2 applies to the leaf's offset";
    EXPECT_NEAR(at.y, 0, 1e-4) << "the body's own transform is not used";
    EXPECT_NEAR(at.z, -1, 1e-4);
    Vec3 without = leaf->transform().position();
    // Without a pose source the matrix must agree with the scene's own transforms, which put the
    // leaf at (1,5,4).
    glm::mat4 plain = drawnWorldMatrix(leaf->entity(), {});
    EXPECT_NEAR(plain[3].x, without.x, 1e-4);
    EXPECT_NEAR(plain[3].y, without.y, 1e-4);
    EXPECT_NEAR(plain[3].z, without.z, 1e-4);
}

TEST_F(FrameBuilder, FallingBodiesAreDrawnAtThePhysicsWorldsBlendedPose) {
    Entity* body = entity("body", {0, 20, 0});
    auto* rb = body->add<Rigidbody>();
    rb->interpolation = Rigidbody::kInterpolate;
    body->add<BoxCollider>();
    MeshRenderer* child = block("cube", "Stone", {}, body);
    child->transform().setLocalPosition({0, 1, 0});
    frameDt = 0.013; // frames fall between physics steps
    frames(25);
    Vec3 blended;
    Quat q;
    ASSERT_TRUE(scene().system<PhysicsWorld>().interpolatedPose(*body, blended, q));
    // If the blended pose matched the transform, the final check would pass even when the blend
    // was ignored, so the test stops here instead.
    ASSERT_GT(std::abs(blended.y - body->transform().position().y), 1e-4) << "the test needs a step residual";
    FramePacket p = build(physicsPoseSource(scene()));
    ASSERT_EQ(p.opaque.size(), 1u);
    EXPECT_NEAR(origin(p.opaque[0].instances[0]).y, blended.y + 1, 1e-4) << "the child rides on the blend";
}

TEST_F(FrameBuilder, TheBrightestSunAndNearestPointLightsAreKept) {
    // The weak light is made first, so taking the first sun found would fail. The expected colour
    // is the brighter sun's colour times its intensity: (1, 0.5, 0.5) times 2.
    Entity* weak = entity("weak");
    weak->add<Light>()->intensity = 0.3f;
    Entity* sun = entity("sun");
    sun->transform().setRotation(Quat::euler(90, 0, 0));
    auto* l = sun->add<Light>();
    l->intensity = 2;
    l->color = {1, 0.5f, 0.5f, 1};
    // The lights stand at z = 0 to 110 in steps of 10, with the camera at z = -5. The nearest
    // eight end at z = 70, and those from 80 to 110 are left out.
    for (int i = 0; i < 12; ++i) {
        auto* pl = entity("point" + std::to_string(i), {0, 0, float(i * 10)})->add<Light>();
        pl->type = Light::kPoint;
        pl->range = 3;
    }
    entity("cam", {0, 0, -5})->add<Camera>();
    FramePacket p = build();
    ASSERT_TRUE(p.haveSun);
    EXPECT_NEAR(p.sunDirection.y, -1, 1e-4) << "pitched 90 degrees down, the sun shines downward";
    EXPECT_EQ(p.sunColor, glm::vec3(2, 1, 1));
    ASSERT_EQ(p.pointLights.size(), 8u);
    EXPECT_FLOAT_EQ(p.pointLights.back().position.z, 70) << "the farthest four are dropped";
}

TEST_F(FrameBuilder, TerrainsAndParticlesAreDrawnToo) {
    entity("cam", {0, 0, -10})->add<Camera>();
    auto* ground = entity("ground", {-50, 0, -50})->add<Terrain>();
    ground->material = "Stone";
    for (float z : {3.0f, 30.0f, -5.0f}) {
        auto* ps = entity("smoke", {0, 0, z})->add<ParticleSystem>();
        // With no start speed a particle stays at its emitter, so its z can be compared exactly
        // and tells which system it came from.
        ps->startSpeed = 0;
        ps->emit(1);
    }
    FramePacket p = build();
    ASSERT_EQ(p.opaque.size(), 1u);
    EXPECT_EQ(p.opaque[0].texture, "stone");
    EXPECT_EQ(glm::vec3(p.opaque[0].instances[0].model[3]), glm::vec3(-50, 0, -50)) << "placed at its corner";
    ASSERT_EQ(p.particles.size(), 3u);
    EXPECT_EQ(p.particles[0].positionSize.z, 30) << "particles draw far to near";
    EXPECT_EQ(p.particles[2].positionSize.z, -5);
}

TEST_F(FrameBuilder, ParticlesRoundTheEyeFadeOutOfTheView) {
    entity("cam", {0, 0, 0})->add<Camera>();
    for (float z : {0.4f, 2.5f, 10.0f}) {
        auto* ps = entity("smoke", {0, 0, z})->add<ParticleSystem>();
        ps->startSpeed = 0;
        // At size 1 the particle 0.4 from the eye surrounds it, while those at 2.5 and 10 do not.
        ps->startSize = 1;
        ps->emit(1);
    }
    FramePacket p = build();
    ASSERT_EQ(p.particles.size(), 2u) << "the one the eye is inside is not drawn";
    EXPECT_EQ(p.particles[0].positionSize.z, 10);
    // Particles come far to near, so index 0 is the one at z = 10. Comparing the two alphas with
    // each other keeps the test independent of the starting alpha.
    float far = p.particles[0].color.a, near = p.particles[1].color.a;
    EXPECT_GT(far, 0);
    EXPECT_LT(near, far * 0.6f) << "two metres off it is faint";
    EXPECT_GT(near, 0);
}

TEST_F(FrameBuilder, ScreenEffectsFollowTheirEntities) {
    Entity* ao = entity("ao");
    ao->add<ScreenEffect>()->effect = "ambientOcclusion";
    Entity* blur = entity("blur");
    auto* b = blur->add<ScreenEffect>();
    b->effect = "blur";
    b->intensity = 0.5f;
    blur->setActive(false);
    block("cube", "Stone", {});
    FramePacket p = build();
    EXPECT_EQ(p.ambientOcclusion, 1);
    EXPECT_EQ(p.blur, 0);
    // Only the active flag changes between the two builds, so the blur must be read afresh from
    // the scene each time.
    blur->setActive(true);
    EXPECT_EQ(build().blur, 0.5f);
}

TEST_F(FrameBuilder, SkyAndFogComeFromTheSceneSettings) {
    block("cube", "Stone", {});
    // Must be a reference: a copy would take the new skybox and leave the scene's settings as they
    // were.
    auto& settings = scene().system<RenderWorld>().settings;
    settings.skybox = std::make_shared<Material>("Dusk", Color{0.1f, 0.1f, 0.3f, 1}, "", MaterialKind::Sky);
    settings.skybox->horizonColor = {0.9f, 0.5f, 0.2f, 1};
    FramePacket p = build();
    EXPECT_EQ(p.skyZenith, glm::vec3(0.1f, 0.1f, 0.3f));
    EXPECT_EQ(p.fogColor, glm::vec3(0.9f, 0.5f, 0.2f)) << "fog takes the horizon colour";
}

} // namespace
} // namespace destruct::test
