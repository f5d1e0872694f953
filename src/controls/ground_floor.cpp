// The camera floor: the ground's height under the rig, read from the active ground entity.
#include "controls/ground_floor.h"

#include "platform/physics/physics_world.h"
#include "platform/render/terrain.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace destruct {

float cameraFloor(Scene& scene, float x, float z) {
    float floor = -std::numeric_limits<float>::infinity();
    for (Entity* ground : scene.findWithTag("Finish")) {
        const Terrain* terrain = ground->get<Terrain>();
        float top = terrain ? terrain->sampleHeight(x, z) : ground->transform().position().y;
        floor = std::max(floor, top + kGroundClearance);
    }
    return floor == -std::numeric_limits<float>::infinity() ? 0.0f : floor;
}

void keepAboveGround(Scene& scene, Transform& t) {
    Vec3 p = t.position();
    float floor = cameraFloor(scene, p.x, p.z);
    if (p.y < floor) t.setPosition({p.x, floor, p.z});
}

namespace {

/// The nearest surface along the move that can stop a camera.
std::optional<RaycastHit> wallAhead(Scene& scene, Vec3 from, Vec3 dir, float reach) {
    for (const RaycastHit& hit : scene.system<PhysicsWorld>().raycastAll(from, dir, reach)) {
        const std::string& tag = hit.entity->tag();
        if (tag != "Rocket" && tag != "Player") return hit;
    }
    return std::nullopt;
}

} // namespace

void moveCamera(Scene& scene, Transform& t, Vec3 localDelta) {
    Vec3 p = t.position(), delta = t.transformDirection(localDelta);
    // Two passes: up to the first surface, then along it (a corner stops what is left).
    for (int pass = 0; pass < 2; ++pass) {
        float length = delta.length();
        if (length < 1e-6f) break;
        Vec3 dir = delta / length;
        auto hit = wallAhead(scene, p, dir, length + kWallClearance);
        if (!hit) {
            p += delta;
            break;
        }
        float step = std::max(0.0f, hit->distance - kWallClearance);
        p += dir * step;
        Vec3 rest = delta - dir * step;
        delta = rest - hit->normal * dot(rest, hit->normal);
    }
    t.setPosition(p);
    keepAboveGround(scene, t);
}

} // namespace destruct
