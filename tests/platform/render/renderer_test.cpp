// The render front end: what it hands a back end (shadows and quality), the figures it keeps, in the game.
#include "support/run_game.h"
#include "support/scene_test_context.h"

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_world.h"
#include "platform/render/renderer.h"
#include "platform/scene/entity.h"

namespace destruct::test {
namespace {

// Renders scenes through a Renderer with a NullBackend, so the frame packet and the counters can
// be read without drawing anything. A call to render fills lastPacket and lastStats and leaves
// figures in the scene's RenderWorld, where the second test looks for them. The quality level is
// global, so the fixture's destructor resets it for the tests that follow. The last test reads
// such figures from the assembled game through its console.
class RenderFrontEnd : public SceneTestContext {
  protected:
    ~RenderFrontEnd() override { QualitySettings::reset(); }
    void blocks(int n) {
        for (int i = 0; i < n; ++i) {
            Entity* e = entity("block", {float(i), 0, 5});
            e->add<MeshFilter>()->mesh = "cube";
            // One mesh in two alternating materials, so two blocks or more make exactly two
            // different looks to batch.
            e->add<MeshRenderer>()->materialName = i % 2 ? "Stone" : "Glass";
        }
        entity("camera")->add<Camera>();
    }
};

TEST_F(RenderFrontEnd, ThePacketCarriesTheShadowsTheSunAndLevelAskFor) {
    struct Case {
        const char* what;
        bool sun, sunShadows;
        int level;
        // A kind of 2 is soft, 1 hard and 0 none. Anti-aliasing follows the level alone and stays
        // at 2 when the sun is missing.
        int kind, cascades, antiAliasing;
    } cases[] = {
        {"High: soft shadows in two cascades", true, true, 3, 2, 2, 2},
        {"Low: hard shadows in one map", true, true, 1, 1, 1, 0},
        {"Very Low has no shadows", true, true, 0, 0, 0, 0},
        {"a sun that casts none", true, false, 3, 0, 0, 2},
        {"no sun at all", false, false, 3, 0, 0, 2},
    };
    blocks(4);
    Entity* sun = entity("sun");
    auto* light = sun->add<Light>();
    for (const Case& c : cases) {
        QualitySettings::setQualityLevel(c.level);
        sun->setActive(c.sun);
        light->shadows = c.sunShadows;
        // A new renderer for each case, so no packet or figure is left over from the case before.
        Renderer r(std::make_unique<NullBackend>());
        r.render(scene(), 320, 200);
        const FramePacket& p = r.lastPacket();
        EXPECT_EQ(p.shadowKind, c.kind) << c.what;
        EXPECT_EQ(p.shadows.count, c.cascades) << c.what;
        EXPECT_EQ(r.lastStats().shadowCascades, c.cascades) << c.what;
        EXPECT_EQ(p.antiAliasing, c.antiAliasing) << c.what;
        // This holds for the cases without shadows too.
        EXPECT_GT(p.shadowMapSize, 0) << c.what;
    }
}

TEST_F(RenderFrontEnd, TheSceneKeepsTheFiguresOfTheFrameItsBackEndDrew) {
    blocks(6);
    Renderer r(std::make_unique<NullBackend>());
    r.render(scene(), 0, 0); // a minimised window still makes a frame
    const RenderWorld::FrameStats& f = scene().system<RenderWorld>().lastFrame;
    EXPECT_EQ(f.instances, 6);
    EXPECT_EQ(f.drawCalls, 0) << "the null back end draws nothing";
    // Batches are counted by the front end, so they are there even though the back end made no
    // draw calls.
    EXPECT_EQ(r.lastStats().batches, 2) << "stone and glass";
    // 4 x 3 pixels of three bytes each, even from a back end with no picture.
    EXPECT_EQ(r.readPixels(4, 3).size(), 36u);
}

TEST(RenderConsole, TheAssembledGameHandsItsBackEndABatchedFrameWithShadows) {
    GameRun run = runGame("frames 60\nrender\nstat\n", {"--scene", "game"});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const auto* frame = run.first("render");
    const auto* stat = run.first("stat");
    ASSERT_TRUE(frame && stat) << run.stdoutText;
    const auto& v = (*frame)["value"];
    EXPECT_TRUE(v["sun"].get<bool>());
    EXPECT_EQ(v["shadowCascades"], 2) << "the start level is High";
    EXPECT_GT(v["instances"].get<int>(), 100) << "the start map's blocks, once it has loaded";
    EXPECT_LT(v["batches"].get<int>(), v["instances"].get<int>()) << "equal looks share batches";
    // The script runs no frames between the two commands, so both must report the same number.
    EXPECT_EQ((*stat)["value"]["drawnInstances"], v["instances"]);
}

} // namespace
} // namespace destruct::test
