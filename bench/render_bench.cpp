// Rendering cost: 5,000 fragments and 2,000 blocks with sun shadows, frames a second and draw calls a level.
#include "bench_report.h"

#include "platform/core/mesh_data.h"
#include "platform/desktop/window.h"
#include "platform/gl/gl_backend.h"
#include "platform/render/camera.h"
#include "platform/render/frame_builder.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/quality_settings.h"
#include "platform/render/renderer.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace destruct::bench {
namespace {

// Fragment i takes shape i % 16, so the 5,000 fragments share these meshes, 312 or 313 to a shape.
constexpr int kFragmentShapes = 16; // the pieces of one fracture set
constexpr int kFragments = 5000;
constexpr int kBlocks = 2000;
constexpr int kFrames = 30;

/// Rough convex pieces like a fracture set's: a low sphere with its points pushed in and out, flat shaded.
void addFragmentMeshes() {
    for (int i = 0; i < kFragmentShapes; ++i) {
        MeshData m = makeSphere(0.18f, 3, 6);
        for (size_t v = 0; v < m.vertices.size(); ++v) {
            // k runs from 0.75 to 1.25, and y gets 1/k, so a point pushed out sideways is pulled
            // in vertically. For i = 1, v = 1: (7 + 13) % 11 = 9, k = 1.2, and the scale is (1.2,
            // 0.83, 0.84).
            float k = 0.75f + 0.5f * float((v * 7 + size_t(i) * 13) % 11) / 10.0f;
            m.vertices[v] = scale(m.vertices[v], Vec3{k, 1.0f / k, 0.8f + 0.04f * float(i % 5)});
        }
        // The sphere's normals no longer fit the moved points.
        m.normals.clear();
        // buildYard asks for the pieces by these same names, so the two spellings must change
        // together.
        MeshLibrary::global().add("bench/piece" + std::to_string(i), std::make_shared<MeshData>(m));
    }
}

void drawable(Scene& s, const std::string& mesh, const std::string& material, Vec3 at, Quat q, Vec3 size) {
    Entity* e = s.createEntity(mesh);
    e->transform().setPositionAndRotation(at, q);
    e->transform().setLocalScale(size);
    e->add<MeshFilter>()->mesh = mesh;
    e->add<MeshRenderer>()->materialName = material;
}

void buildYard(Scene& s) {
    const char* blockLooks[] = {"Stone", "Brick", "Wood"};
    for (int i = 0; i < kBlocks; ++i) { // a village of 20 houses of 5 x 5 x 4 blocks
        // 100 blocks a house, 25 a level. Block 237 is house 2, level 1, cell 12, which puts it at
        // (0, 1.5, 2). Houses start 9 apart and are 5 wide, leaving lanes of 4.
        int house = i / 100, level = i % 100 / 25, cell = i % 25;
        Vec3 at{float(house % 5) * 9 - 20 + float(cell % 5), 0.5f + float(level),
                float(house / 5) * 9 + float(cell / 5)};
        drawable(s, "cube", blockLooks[house % 3], at, Quat{}, {1, 1, 1});
    }
    for (int i = 0; i < kFragments; ++i) { // rubble heaped around the towers
        // Turning by the golden angle (in radians) while the radius steps by a golden-ratio
        // fraction spreads the pieces without clumps or random numbers. The radius stays between 3
        // and 25; i = 1 gives 3 + 0.618 * 22, about 16.6.
        float a = float(i) * 2.39996f, r = 3 + std::fmod(float(i) * 0.618f, 1.0f) * 22;
        Vec3 at{std::cos(a) * r, 0.15f + float(i % 7) * 0.3f, 14 + std::sin(a) * r};
        // With 16 shapes, i % 2 also fixes the parity of the shape: odd pieces are Stone and even
        // ones Brick, which makes 16 mesh and material pairs, not 32. An odd shape count would
        // double them.
        drawable(s, "bench/piece" + std::to_string(i % kFragmentShapes), i % 2 ? "Stone" : "Brick", at,
                 Quat::euler(float(i * 37 % 360), float(i * 53 % 360), 0), {1, 1, 1});
    }
    drawable(s, "plane", "Ground", {0, 0, 14}, Quat{}, {12, 1, 12});
    Entity* sun = s.createEntity("sun");
    sun->transform().setRotation(Quat::euler(50, 30, 0));
    sun->add<Light>();
    Entity* cam = s.createEntity("camera");
    cam->setTag("MainCamera");
    cam->transform().setPositionAndRotation({0, 18, -30}, Quat::euler(25, 0, 0));
    cam->add<Camera>();
}

// Monotonic, with an arbitrary zero: use differences between two calls, not the value itself.
double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void report() {
    WindowOptions wo;
    wo.title = "render bench";
    std::string error;
    // OpenGL needs a context, so the window comes before the backend. Being declared first, it is
    // also destroyed last, after the scene and the renderer.
    auto window = Window::open(wo, error);
    if (!window) {
        std::printf("skipped: %s (run under xvfb-run or on a desktop)\n", error.c_str());
        return;
    }
    auto backend = gl::makeGlBackend(std::string(DESTRUCT_DEFAULT_ASSETS) + "/shaders", error);
    if (!backend) {
        std::printf("skipped: %s\n", error.c_str());
        return;
    }
    auto renderer = std::make_unique<Renderer>(std::move(backend));
    // With vsync on, present would wait for the display and the frame rate would show its refresh
    // rate.
    window->setVSync(0);
    addFragmentMeshes();
    Scene scene;
    buildYard(scene);
    int w = window->pixelWidth(), h = window->pixelHeight();
    std::printf("%d fragments + %d blocks at %dx%d\n", kFragments, kBlocks, w, h);
    // Stops short of the custom level, leaving the built-in ones.
    for (int level = 0; level < QualitySettings::kCustomLevel; ++level) {
        QualitySettings::setQualityLevel(level);
        for (int i = 0; i < 3; ++i)
            renderer->render(scene, w, h); // warm: uploads and buffers
        window->present();
        double gather = 0, start = seconds();
        for (int i = 0; i < kFrames; ++i) {
            double g0 = seconds();
            FramePacket p;
            // Timed apart to get the gather figure; the packet is then dropped, as render takes
            // the scene itself.
            buildFrame(scene, float(w) / float(h), {}, p);
            gather += seconds() - g0;
            renderer->render(scene, w, h);
            window->present();
        }
        // Spans the whole loop, the separate buildFrame call included. 0.6 s over 30 frames is
        // 0.02 s each, printed as 50 fps.
        double perFrame = (seconds() - start) / kFrames;
        const auto& st = renderer->lastStats();
        const QualityLevel& q = QualitySettings::current();
        std::printf("level %d %-9s shadows %d x%d cascades, AA %d: %.1f fps, %.1f ms gather, %d draw calls "
                    "(goal under 50; %d batches in view), %d objects, load %.1f\n",
                    level, q.name.c_str(), int(q.shadows), st.shadowCascades, q.antiAliasing, 1.0 / perFrame,
                    gather / kFrames * 1000, st.drawCalls, st.batches, st.instances, loadAverage());
    }
    // The quality level is global, so it is put back for whatever runs next in the process.
    QualitySettings::reset();
}

const bool kRegistered = addReport("render", report);

} // namespace
} // namespace destruct::bench
