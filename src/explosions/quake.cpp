// Quake: ground heave on the terrain and the rocking of the bodies that stand on the ground.
#include "explosions/quake.h"

#include "platform/core/random.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <algorithm>
#include <cmath>

namespace destruct {

// Shakes the ground around its entity for a limited time. start() draws a sway direction and
// copies the heights of a terrain block; each update() turns the elapsed time into one strength
// that drives both the terrain wave and the push on bodies. The copied heights stay the base of
// every frame's wave, and the last written block shows whether other code has changed the ground
// since. Where no terrain block is held, only the bodies are rocked.
DESTRUCT_REGISTER_COMPONENT(Quake);

namespace {
constexpr float kTwoPi = 6.2831853f;
/// The cross sway runs at an odd ratio of the main one, so the shaking wanders instead of swinging on a line.
constexpr float kCrossRatio = 1.37f;
constexpr float kCrossShare = 0.6f;

Terrain* groundTerrain(Scene& scene) {
    for (Entity* e : scene.findWithTag("Finish"))
        if (auto* t = e->get<Terrain>()) return t;
    return nullptr;
}
} // namespace

void Quake::visitFields(FieldVisitor& v) {
    v.field("radius", radius);
    v.field("heave", heave);
    v.field("frequency", frequency);
    v.field("wavelength", wavelength);
    v.field("jolt", jolt);
    v.field("standing", standing);
    v.field("duration", duration);
    v.field("fadeIn", fadeIn);
    v.field("fadeOut", fadeOut);
}

float Quake::envelope(float t) const {
    if (t < 0 || t >= duration) return 0;
    float in = fadeIn > 0 ? std::min(1.0f, t / fadeIn) : 1.0f;
    float out = fadeOut > 0 ? std::min(1.0f, (duration - t) / fadeOut) : 1.0f;
    return std::min(in, out);
}

void Quake::start() {
    float angle = Random::global().range(0.0f, kTwoPi);
    sway_ = {std::cos(angle), 0, std::sin(angle)};
    Terrain* t = groundTerrain(*scene());
    if (!t || !t->terrainData()) return;
    const TerrainData& data = *t->terrainData();
    int res = data.resolution();
    Vec3 origin = t->transform().position(), at = transform().position();
    // Samples sit on both edges, so `res` samples span `res - 1` intervals. With origin 0, extent
    // 128, res 129, centre 50 and radius 18, the block runs from sample 32 to 68 + 1 = 69.
    auto cell = [res](float world, float from, float extent) {
        return extent > 0
                   ? static_cast<int>(std::floor((world - from) / extent * static_cast<float>(res - 1)))
                   : 0;
    };
    int x0 = std::clamp(cell(at.x - radius, origin.x, t->size.x), 0, res - 1);
    int z0 = std::clamp(cell(at.z - radius, origin.z, t->size.z), 0, res - 1);
    int x1 = std::clamp(cell(at.x + radius, origin.x, t->size.x) + 1, 0, res - 1);
    int z1 = std::clamp(cell(at.z + radius, origin.z, t->size.z) + 1, 0, res - 1);
    // A square wholly off the terrain is clamped onto one edge and ends here, leaving terrain_
    // unset.
    if (x1 <= x0 || z1 <= z0) return;
    terrain_ = t;
    x0_ = x0, z0_ = z0;
    calm_ = t->getHeights(x0, z0, x1 - x0 + 1, z1 - z0 + 1);
}

void Quake::update() {
    elapsed_ += static_cast<float>(clock().deltaTime);
    if (elapsed_ >= duration) return restoreGround();
    float strength = envelope(elapsed_);
    heaveGround(strength);
    rockBodies(strength);
}

void Quake::heaveGround(float strength) {
    Terrain* t = terrain_.get();
    if (!t || calm_.empty()) return;
    // Nothing is written before the first heave, so the comparison starts with the second. Letting
    // go of the terrain also keeps restoreGround() from overwriting the other writer's heights.
    if (!written_.empty() && t->getHeights(x0_, z0_, calm_.width, calm_.height) != written_) {
        // Someone else wrote the ground meanwhile (the map viewer showing its starting heights): leave it.
        terrain_.reset();
        return;
    }
    const int res = t->terrainData()->resolution();
    const Vec3 origin = t->transform().position(), at = transform().position();
    const float phase = kTwoPi * frequency * elapsed_;
    // Starts from the calm heights, not the current ones, so the waves of successive frames don't
    // pile up.
    HeightBlock block = calm_;
    for (int z = 0; z < block.height; ++z)
        for (int x = 0; x < block.width; ++x) {
            float wx = origin.x + static_cast<float>(x0_ + x) / static_cast<float>(res - 1) * t->size.x;
            float wz = origin.z + static_cast<float>(z0_ + z) / static_cast<float>(res - 1) * t->size.z;
            float d = std::hypot(wx - at.x, wz - at.z);
            if (d >= radius) continue;
            // Subtracting the phase moves the crests outward. With the defaults at 2.5 s (three
            // whole cycles, full strength), d = 2.5 gives sin = 1 and a rise of 0.25 * (1 - 2.5 /
            // 18), about 0.22 m.
            float rise = heave * strength * (1 - d / radius) * std::sin(kTwoPi * d / wavelength - phase);
            block.samples[static_cast<size_t>(z * block.width + x)] += t->size.y > 0 ? rise / t->size.y : 0;
        }
    t->setHeights(x0_, z0_, block);
    written_ = std::move(block);
}

void Quake::rockBodies(float strength) {
    const Vec3 at = transform().position();
    const float phase = kTwoPi * frequency * elapsed_;
    const Vec3 cross{-sway_.z, 0, sway_.x};
    const Vec3 shake = sway_ * std::sin(phase) + cross * (kCrossShare * std::sin(kCrossRatio * phase + 1));
    const float dt = static_cast<float>(clock().deltaTime);
    Terrain* t = terrain_.get();
    for (Rigidbody* body : scene()->findAll<Rigidbody>()) {
        if (body->isKinematic) continue;
        Vec3 p = body->transform().position();
        float d = std::hypot(p.x - at.x, p.z - at.z);
        if (d >= radius) continue;
        // Without a terrain, the entity's own height stands in as flat ground.
        float ground = t ? t->sampleHeight(p.x, p.z) : at.y;
        if (p.y - ground > standing || p.y < ground - standing) continue;
        // The frame time turns the acceleration into a velocity step that ignores mass: at full
        // strength, half the radius out and dt = 0.02, `shake` is scaled by 7 * 0.5 * 0.02 = 0.07
        // m/s.
        body->addForce(shake * (jolt * strength * (1 - d / radius) * dt), ForceMode::VelocityChange);
    }
}

void Quake::onDestroy() {
    restoreGround();
}

// Runs at the end of the duration and again on destruction; dropping the terrain makes the later
// call do nothing.
void Quake::restoreGround() {
    Terrain* t = terrain_.get();
    if (!t || calm_.empty() || written_.empty()) return;
    if (t->getHeights(x0_, z0_, calm_.width, calm_.height) == written_) t->setHeights(x0_, z0_, calm_);
    terrain_.reset();
}

} // namespace destruct
