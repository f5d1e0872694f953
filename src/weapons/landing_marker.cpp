// LandingMarker: the armed weapon's shot foretold along the current aim, and its dot on the HUD.
#include "weapons/landing_marker.h"

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/ui/rect_transform.h"
#include "weapons/aim_solver.h"
#include "weapons/lrocket.h"
#include "weapons/slite.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(LandingMarker);

namespace {
// A shot still flying after 12 s, or farther than 150 m (well past any map), lands nowhere worth marking;
// the path is asked about every half second of flight.
constexpr LandingSearch kSearch{12, 150, 0.5f};
constexpr double kRefresh = 0.25; // real s between forecasts while the aim holds still
constexpr float kAtTheAim = 0.5f; // m: a landing this near the aimed point is the aimed point

/// The first thing a path segment meets in `world`: the ground or any body.
SegmentHit worldHit(PhysicsWorld& world) {
    return [&world](Vec3 a, Vec3 b) -> std::optional<Vec3> {
        Vec3 d = b - a;
        float len = d.length();
        if (len < 1e-6f) return std::nullopt;
        if (std::optional<RaycastHit> h = world.raycast(a, d / len, len)) return h->point;
        return std::nullopt;
    };
}
} // namespace

void LandingMarker::visitFields(FieldVisitor& v) {
    v.field("dot", dot);
    v.field("cam", cam);
    v.field("covers", covers);
}

void LandingMarker::awake() {
    if (!LM) LM = this;
}

void LandingMarker::onDestroy() {
    if (LM.get() == this) LM.reset();
}

bool LandingMarker::covered() const {
    for (const Ref<Entity>& c : covers)
        if (c && c->activeInHierarchy()) return true;
    return false;
}

std::optional<Vec3> LandingMarker::forecast(SLite& gun) const {
    if (gun.useType != SLite::kLaunch) return std::nullopt;
    const Template* t = gun.launchPrefab.get();
    const Lrocket* rocket = t ? t->root().get<Lrocket>() : nullptr;
    const Rigidbody* body = t ? t->root().get<Rigidbody>() : nullptr;
    if (!rocket || !body) return std::nullopt;
    PhysicsWorld& world = scene()->system<PhysicsWorld>();
    // The launcher draws each shot's speed uniformly within 10 % of the template's: its mean is foretold.
    std::optional<FlightModel> m =
        rocket->flight(rocket->speed, *body, world.gravity(), clock().fixedDeltaTime);
    if (!m) return std::nullopt;
    Vec3 muzzle = gun.transform().position();
    Vec3 dir = gun.transform().forward();
    std::optional<RaycastHit> aim = gun.aimRay();
    if (aim) {
        if (solveAim(muzzle, aim->point, *m)) return std::nullopt;
        dir = aim->point - muzzle;
    }
    std::optional<Vec3> at = pathLanding(muzzle, dir, *m, worldHit(world), kSearch);
    if (at && aim && (*at - aim->point).length() < kAtTheAim) return std::nullopt;
    return at;
}

LandingMarker::Aim LandingMarker::aimOf(SLite& gun) const {
    Aim a;
    a.muzzle = gun.transform().position();
    a.muzzleForward = gun.transform().forward();
    if (Entity* eye = gun.transform().parent()) {
        a.eye = eye->transform().position();
        a.eyeForward = eye->transform().forward();
    }
    a.gravity = scene()->system<PhysicsWorld>().gravity();
    a.shot = gun.launchPrefab.get();
    a.mode = gun.useType;
    return a;
}

void LandingMarker::lateUpdate() {
    SLite* gun = SLite::SL.get();
    if (!gun || !gun->isActiveAndEnabled() || covered()) {
        shown = false;
        foretoldAt_ = -1;
        return placeDot();
    }
    // Each forecast asks the physics a few dozen questions: not again while nothing it depends on moved.
    Aim now = aimOf(*gun);
    double real = clock().realtimeSinceStartup;
    if (foretoldAt_ < 0 || !(now == last_) || real - foretoldAt_ >= kRefresh) {
        std::optional<Vec3> at = forecast(*gun);
        shown = at.has_value();
        if (at) position = *at;
        last_ = now;
        foretoldAt_ = real;
    }
    placeDot();
}

void LandingMarker::placeDot() {
    Entity* d = dot.get();
    if (!d) return;
    Camera* c = cam.get();
    Vec3 vp = c ? c->worldToViewportPoint(position) : Vec3{};
    bool visible = shown && c && vp.z > 0;
    if (d->activeSelf() != visible) d->setActive(visible);
    if (!visible) return;
    if (auto* rt = d->get<RectTransform>()) rt->anchorMin = rt->anchorMax = {vp.x, vp.y};
}

} // namespace destruct
