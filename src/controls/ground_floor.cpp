// The camera floor: the ground's height under the rig, read from the active ground entity.
#include "controls/ground_floor.h"

#include "platform/render/terrain.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <algorithm>
#include <limits>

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

} // namespace destruct
