// Weapon pictures: a projectile's drawn meshes give its box; a tornado stands over open ground as a
// twisting funnel, an earthquake splits the ground.
#include "weapon_icons.h"

#include "icon_script.h"

#include "explosions/tornado.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/entity.h"
#include "platform/scene/template.h"
#include "weapons/slite.h"

#include <cmath>

namespace destruct::icons {

namespace {

constexpr Vec3 kTurn{-30, 110, 0}; // a projectile seen side on, its nose up to the right, a little toward us
constexpr float kProjectileFill = 0.8f; // share of the picture a projectile's box takes
constexpr float kSceneFill = 0.9f;      // a hazard's staged scene

/// Adds every drawn vertex of `e` and its children, in the root's axes turned by `turn` (root scale kept).
void addDrawn(const Entity& e, const Entity& root, Quat turn, Subject& s) {
    auto* filter = e.get<MeshFilter>();
    if (filter && e.get<MeshRenderer>())
        if (auto mesh = filter->meshData())
            for (Vec3 v : mesh->vertices) {
                Vec3 local = root.transform().inverseTransformPoint(e.transform().transformPoint(v));
                s.add(turn * scale(local, root.transform().localScale()));
            }
    for (size_t i = 0; i < e.transform().childCount(); ++i)
        addDrawn(*e.transform().child(i), root, turn, s);
}

/// The projectile alone, turned to show its length, filling most of the picture.
std::string projectile(const Template& t, const std::string& name) {
    Subject s;
    addDrawn(t.root(), t.root(), Quat::euler(kTurn), s);
    IconScript script;
    script.line("spawn " + name + " 0 0 0 as it")
        .line("set @it:Transform.eulerAngles " + vec(script.orient(kTurn)));
    // Held where it was put: time stands still, or a launched rocket would fly out of the frame before the
    // picture is taken (a drop rocket slides on its own).
    script.line("set scenesettings.forceTimeChange true").line("call scenesettings.SetSpeed 0");
    if (t.root().get<Rigidbody>()) script.line("set @it:Rigidbody.isKinematic true");
    if (!s.empty()) script.frame(s, kProjectileFill);
    return script.line("frames 2").text();
}

/// A funnel of discs widening and swaying as they rise, a cloud of dust at its foot and debris thrown around
/// it; seen from the ground, looking up at it as one would. A symbol rather than the hazard's own particles,
/// which take seconds to build up and drift into every corner of the picture.
std::string tornado() {
    // Low sunlight from the front: seen from below, a sun overhead would leave every disc in shade.
    IconScript script({-35, 0, 0}, {8, -30, 0});
    Subject funnel;
    constexpr int kDiscs = 10;
    for (int i = 0; i < kDiscs; ++i) {
        float r = 0.5f + 0.36f * float(i);
        Vec3 at{0.6f * std::sin(float(i) * 0.7f), 0.5f + 1.05f * float(i), 0.4f * std::cos(float(i) * 0.9f)};
        script.box("Disc" + std::to_string(i), at, {2 * r, 0.3f, 2 * r}, {0, 12.0f * float(i), 0},
                   i % 2 ? "Icon Funnel" : "Icon Funnel Dark", funnel, "cylinder");
    }
    constexpr int kPuffs = 7;
    for (int i = 0; i < kPuffs; ++i) {
        float a = float(i) * 0.9f;
        float size = 1.3f + 0.25f * float(i % 3);
        script.box("Dust" + std::to_string(i), {1.9f * std::cos(a), 0.3f, 1.4f * std::sin(a)},
                   {size, size * 0.7f, size}, {}, "Icon Dust", funnel, "sphere");
    }
    const Vec3 debris[] = {{-3.6f, 4.5f, -0.5f}, {3.9f, 7.2f, 0.3f}, {-2.6f, 8.6f, -1}, {2.8f, 2.4f, -1.2f}};
    for (size_t i = 0; i < std::size(debris); ++i)
        script.box("Debris" + std::to_string(i), debris[i], {0.5f, 0.35f, 0.45f},
                   {25.0f * float(i), 40.0f * float(i), 15}, "Red Brick", funnel);
    return script.frame(funnel, kSceneFill).line("frames 2").text();
}

/// A slab of ground split along a jagged crack, one side dropped, stones tossed up from it; seen from above
/// and in front.
std::string earthquake() {
    IconScript script({32, 28, 0});
    Subject s;
    script.box("Left", {-2.1f, -0.4f, 0}, {4, 0.8f, 7}, {0, 0, -7}, "Icon Earth", s);
    script.box("Right", {2.1f, -0.75f, 0}, {4, 0.8f, 7}, {0, 0, 9}, "Icon Earth", s);
    constexpr int kCracks = 6;
    for (int i = 0; i < kCracks; ++i) {
        float z = -3 + 1.2f * float(i);
        script.box("Crack" + std::to_string(i), {i % 2 ? 0.25f : -0.25f, -0.62f, z}, {0.45f, 0.9f, 1.45f},
                   {0, i % 2 ? 28.0f : -28.0f, 0}, "Icon Crack", s);
    }
    const Vec3 stones[] = {
        {-0.6f, 1.4f, -1.4f}, {0.7f, 2.3f, 0.6f}, {-0.2f, 3.1f, 1.9f}, {1.5f, 1.1f, -2.4f}};
    for (size_t i = 0; i < std::size(stones); ++i)
        script.box("Stone" + std::to_string(i), stones[i], {0.55f, 0.45f, 0.5f},
                   {30.0f * float(i), 50.0f * float(i), 20}, "Dark Stone", s);
    return script.frame(s, kSceneFill).line("frames 2").text();
}

} // namespace

std::string weaponIcon(const Template& t, const std::string& name, int useType) {
    if (t.root().get<Tornado>()) return tornado();
    // The earthquake source is invisible volumes under the ground: its picture shows what it does.
    if (useType == SLite::kEarthQuake) return earthquake();
    return projectile(t, name);
}

} // namespace destruct::icons
