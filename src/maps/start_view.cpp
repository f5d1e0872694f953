// The start view of a map: bounds from its pieces, the distance that frames them, the rig placed there.
#include "maps/start_view.h"

#include "controls/look_rotator.h"
#include "platform/physics/collider.h"
#include "platform/scene/entity.h"
#include "platform/ui/screen.h"
#include "settings/scenesettings.h"

#include <algorithm>
#include <cmath>

namespace destruct {

namespace {
constexpr float kWidthShare = 0.9f; // of the view width a wide map may take
constexpr float kEdgeShare = 0.95f; // no corner nearer the edge than this
constexpr float kPieceHalf = 0.5f;
constexpr float kNearest = 0.5f;  // m in front of the camera
constexpr float kFarthest = 5000; // m
constexpr int kHalvings = 40;
} // namespace

namespace {

/// How much of the view the box's corners take from `distance` before the centre: the largest of its height
/// over `fill`, its width over the width share, and how near any corner comes to an edge. Above 1 is too
/// near.
float crowding(Vec3 min, Vec3 max, Quat rotation, float distance, float halfTan, float aspect, float fill) {
    Vec3 centre = (min + max) * 0.5f;
    Vec3 eye = centre - rotation * Vec3::forward() * distance;
    float top = -1e9f, bottom = 1e9f, left = 1e9f, right = -1e9f, edge = 0;
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 at{corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z};
        Vec3 local = rotation.inverse() * (at - eye);
        if (local.z < kNearest) return 1e9f;
        float x = local.x / (local.z * halfTan * aspect), y = local.y / (local.z * halfTan);
        top = std::max(top, y);
        bottom = std::min(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
        edge = std::max({edge, std::abs(x), std::abs(y)});
    }
    return std::max({(top - bottom) / 2 / fill, (right - left) / 2 / kWidthShare, edge / kEdgeShare});
}

} // namespace

StartView startViewFor(Vec3 min, Vec3 max, float fov, float aspect, float pitch, float fill) {
    float halfTan = std::tan(clamp(fov, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
    aspect = std::max(aspect, 0.1f);
    Quat rotation = Quat::euler(pitch, 0, 0);
    // Crowding falls as the camera backs away: halve the interval until it is just 1.
    float nearD = 0, farD = kFarthest;
    for (int i = 0; i < kHalvings; ++i) {
        float mid = (nearD + farD) / 2;
        (crowding(min, max, rotation, mid, halfTan, aspect, fill) > 1 ? nearD : farD) = mid;
    }
    Vec3 centre = (min + max) * 0.5f;
    return {centre - rotation * Vec3::forward() * farD, rotation};
}

std::optional<std::pair<Vec3, Vec3>> mapBounds(Entity& map) {
    std::vector<Collider*> pieces = map.getAllInChildren<Collider>();
    if (pieces.empty()) return std::nullopt;
    Vec3 lo = pieces[0]->transform().position(), hi = lo;
    for (Collider* c : pieces) {
        Vec3 at = c->transform().position();
        lo = {std::min(lo.x, at.x), std::min(lo.y, at.y), std::min(lo.z, at.z)};
        hi = {std::max(hi.x, at.x), std::max(hi.y, at.y), std::max(hi.z, at.z)};
    }
    Vec3 half{kPieceHalf, kPieceHalf, kPieceHalf};
    return std::pair{lo - half, hi + half};
}

bool placeAtStartView(Entity& rig, Entity& map) {
    auto bounds = mapBounds(map);
    if (!bounds) return false;
    float aspect = float(Screen::width()) / float(std::max(Screen::height(), 1));
    StartView view = startViewFor(bounds->first, bounds->second, scenesettings::FOV, aspect);
    rig.transform().setPositionAndRotation(view.position, view.rotation);
    if (auto* look = rig.get<LookRotator>()) look->ResetRot();
    return true;
}

} // namespace destruct
