// MapPreviewCamera: swapping the drawn camera and the slow circle around the previewed map.
#include "maps/map_preview_camera.h"

#include "maps/mapper.h"
#include "maps/start_view.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cmath>

namespace destruct {

// Enabling this component switches the player's camera off and places this one; each update
// advances the bearing and places it again, and disabling switches the player's camera back on.
DESTRUCT_REGISTER_COMPONENT(MapPreviewCamera);

void MapPreviewCamera::visitFields(FieldVisitor& v) {
    v.field("playerCamera", playerCamera);
    v.field("centre", centre);
    v.field("distance", distance);
    v.field("height", height);
    v.field("degreesPerSecond", degreesPerSecond);
    v.field("angle", angle);
    v.field("frameMap", frameMap);
    v.field("fill", fill);
    v.field("low", low);
    v.field("high", high);
    v.field("lift", lift);
    v.field("elevation", elevation);
}

void MapPreviewCamera::onEnable() {
    if (Camera* c = playerCamera.get()) c->setEnabled(false);
    place();
}

void MapPreviewCamera::onDisable() {
    if (Camera* c = playerCamera.get()) c->setEnabled(true);
}

void MapPreviewCamera::update() {
    angle = wrapDegrees(angle + degreesPerSecond * clock().unscaledDeltaTime);
    if (frameMap) frame();
    place();
}

void MapPreviewCamera::frame() {
    Mapper* mapper = Mapper::M.get();
    Entity* map = mapper ? mapper->cmap.get() : nullptr;
    if (!map) return;
    // A community map is built a few records a frame: the circle follows until the last piece is in.
    std::size_t pieces = map->transform().childCount();
    if (map->id() == framedId_ && pieces == framedPieces_) return;
    auto bounds = mapBounds(*map);
    if (!bounds) return;
    framedId_ = map->id();
    framedPieces_ = pieces;
    float fov = 55;
    if (auto* cam = entity().get<Camera>()) fov = cam->fieldOfView;
    const float halfTan = std::tan(fov * 0.5f * kDeg2Rad);
    const float aspect = float(Screen::width()) / float(std::max(Screen::height(), 1));
    const Vec3 lo = bounds->first, hi = bounds->second;
    const float e = elevation * kDeg2Rad;
    centre = (lo + hi) * 0.5f;
    // The nearest range from which every corner, seen from any bearing of the circle, lies in the
    // picture's free part: between the arrows, below the pack bar, above the name and buttons.
    auto fits = [&](float range) {
        Vec3 target = centre - Vec3{0, lift * 2 * range * halfTan / std::cos(e), 0};
        for (int bearing = 0; bearing < 24; ++bearing) {
            float a = static_cast<float>(bearing) * 15 * kDeg2Rad;
            Vec3 eye =
                centre + Vec3{std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)} * range;
            Vec3 forward = (target - eye).normalized();
            Vec3 right = cross(Vec3{0, 1, 0}, forward).normalized();
            Vec3 up = cross(forward, right);
            for (int corner = 0; corner < 8; ++corner) {
                Vec3 at =
                    Vec3{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z} - eye;
                float depth = dot(at, forward);
                if (depth < 0.5f) return false;
                float y = dot(at, up) / (depth * halfTan), x = dot(at, right) / (depth * halfTan * aspect);
                if (y > 2 * high - 1 || y < 2 * low - 1 || std::abs(x) > fill) return false;
            }
        }
        return true;
    };
    float nearRange = 0, farRange = 5000;
    for (int i = 0; i < 40; ++i) {
        float mid = (nearRange + farRange) / 2;
        (fits(mid) ? farRange : nearRange) = mid;
    }
    distance = farRange * std::cos(e);
    height = farRange * std::sin(e);
    // Looking below the centre raises the map in the picture, clear of the buttons along the bottom.
    target_ = centre - Vec3{0, lift * 2 * farRange * halfTan / std::cos(e), 0};
}

void MapPreviewCamera::place() {
    float a = angle * 3.14159265f / 180;
    transform().setPosition(centre + Vec3{std::sin(a) * distance, height, std::cos(a) * distance});
    transform().lookAt(frameMap ? target_ : centre);
}

} // namespace destruct
