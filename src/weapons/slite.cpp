// SLite: the aim ray, the four fire modes, the live-charge counter, clearing, zoom restore and auto-fire.
#include "weapons/slite.h"

#include "controls/mouse_look_rotator.h"
#include "destruction/velcro.h"
#include "explosions/charge.h"
#include "platform/core/random.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/store/pref_store.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "settings/pref_keys.h"
#include "settings/scenesettings.h"
#include "settings/stored_settings.h"
#include "weapons/lrocket.h"

#include <algorithm>
#include <string>

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(SLite);

namespace {

constexpr float kScatterDivisor = 2500; // scatter 10 moves a quaternion component by at most 0.004
constexpr double kShotEffectLife = 0.2; // game seconds
constexpr float kWorldHeight = 10;      // maps stand on this height; the earthquake source too
constexpr float kDropProbeHeight = 300; // the air drop looks down from this far above the aimed point
constexpr float kDropHeight = 20;       // and spawns this far above the surface it found
constexpr float kDropPush = 500;        // N downwards over one physics step
const char* const kRocketTag = "Rocket";
const char* const kExplosionTag = "Explosion";
// Shots of this launcher pass through one another here for their first metres, so one fired just after
// another never meets it in front of the camera.
constexpr int kFreshShotLayer = 10;
constexpr float kFreshShotReach = 6; // metres from the muzzle
constexpr int kShotsSeenThrough = 8; // the aim ray passes at most this many of the launcher's own shots
constexpr float kPastShot = 0.01f;   // metres the ray starts again beyond a shot it passed

Quat yawOnly(const Transform& t) {
    return Quat::euler(0, t.eulerAngles().y, 0);
}

} // namespace

void SLite::visitFields(FieldVisitor& v) {
    v.field("launchPrefab", launchPrefab);
    v.field("useType", useType);
    v.field("scat", scat);
    v.field("shotAU", shotAU);
    v.field("weapon", weapon);
    v.field("cam", cam);
    v.field("startzoom", startzoom);
    v.field("sens", sens);
    v.field("checkzoom", checkzoom);
    v.field("bombsT", bombsT);
    v.field("autotgl", autotgl);
    v.field("autotime", autotime);
    v.field("autotmSlid", autotmSlid);
    v.field("bmbsc", bmbsc);
    v.field("mxbmb", mxbmb);
    v.field("autoshoot", autoshoot);
}

void SLite::awake() {
    // The slider shows the rate. It is set without its event: a rate equal to the slider's old value
    // would raise none, and the period would stay the rate's inverse.
    if (const StoredSetting* period = findStoredSetting("AutoFirePeriod")) {
        autotime = storedValue(*period);
        if (Slider* s = autotmSlid.get()) s->setValueWithoutNotify(controlValue(*period, autotime));
    }
    if (!SL) {
        SL = this;
        Charge::launcherDeadRocket = [] {
            if (SL) SL->DeadRocket();
        };
    }
    scat = scenesettings::Scat;
    scene()->system<PhysicsWorld>().ignoreLayerCollision(kFreshShotLayer, kFreshShotLayer);
}

void SLite::onDisable() {
    if (Toggle* t = autotgl.get()) t->setIsOn(false);
    autoshoot = false;
}

void SLite::onDestroy() {
    if (SL.get() != this) return;
    SL.reset();
    Charge::launcherDeadRocket = nullptr;
}

void SLite::Shoot() {
    switch (useType) {
    case kLaunch:
        MShoot();
        break;
    case kPlace:
        Boom();
        break;
    case kEarthQuake:
        PlaceEarthQuake();
        break;
    case kAirDrop:
        AirSpawn();
        break;
    default:
        break;
    }
}

std::optional<RaycastHit> SLite::aimRay() {
    Entity* eye = transform().parent();
    const Transform& from = eye ? eye->transform() : transform();
    PhysicsWorld& world = scene()->system<PhysicsWorld>();
    // The player aims at the scene, never at a shot of their own still in flight: the ray goes on past it.
    Vec3 origin = from.position(), dir = from.forward();
    float travelled = 0;
    for (int passed = 0; passed < kShotsSeenThrough; ++passed) {
        auto hit = world.raycast(origin, dir);
        if (!hit || (hit->entity->layer() != kFreshShotLayer && hit->entity->tag() != kRocketTag)) {
            if (hit) hit->distance += travelled;
            return hit;
        }
        travelled += hit->distance + kPastShot;
        origin = hit->point + dir * kPastShot;
    }
    return std::nullopt;
}

Routine SLite::keepApart(Ref<Entity> shot, Vec3 muzzle) {
    Entity* e = shot.get();
    if (!e || !e->get<Rigidbody>()) co_return;
    int layer = e->layer();
    e->setLayer(kFreshShotLayer);
    while ((e = shot.get()) && (e->transform().position() - muzzle).length() < kFreshShotReach)
        co_await nextFrame();
    if (e && e->layer() == kFreshShotLayer) e->setLayer(layer);
}

Quat SLite::scatteredRotation(Quat aim, float scatter) {
    float reach = scatter / kScatterDivisor;
    Random& random = Random::global();
    float dx = random.range(-reach, reach);
    float dy = random.range(-reach, reach);
    return {aim.x + dx, aim.y + dy, aim.z, aim.w};
}

Entity* SLite::spawn(Vec3 position, Quat rotation) {
    const Template* t = launchPrefab.get();
    if (!t) return nullptr;
    return scene()->instantiate(*t, position, rotation.normalized());
}

void SLite::countCharge(Entity* e) {
    if (e && e->get<Charge>()) ++bmbsc;
}

void SLite::refreshCounter() {
    if (Text* t = bombsT.get()) t->text = std::to_string(bmbsc) + "/" + std::to_string(mxbmb);
}

void SLite::MShoot() {
    if (bmbsc >= mxbmb) return;
    Vec3 muzzle = transform().position();
    Quat aim = transform().rotation();
    auto hit = aimRay();
    if (hit) aim = Quat::fromToRotation(Vec3::forward(), hit->point - muzzle);
    Quat scattered = scatteredRotation(aim, scat).normalized();
    Entity* projectile = spawn(muzzle, scattered);
    // The rocket finishes the aim once its own speed is known: its path then passes through the hit point.
    if (Lrocket* rocket = projectile && hit ? projectile->get<Lrocket>() : nullptr) {
        rocket->aimAt = hit->point;
        rocket->aimScatter = scattered * aim.inverse();
    }
    countCharge(projectile);
    if (projectile) startRoutine(keepApart(projectile, muzzle));
    if (!shotAU.empty())
        if (const Template* fx = shotAU.front().get()) {
            Entity* shot = scene()->instantiate(*fx, muzzle, transform().rotation());
            startRoutine(removeAfter(shot, kShotEffectLife));
        }
    refreshCounter();
}

Routine SLite::removeAfter(Ref<Entity> e, double seconds) {
    co_await waitSeconds(seconds);
    if (Entity* x = e.get()) scene()->destroy(x);
}

Entity* SLite::placeAt(const RaycastHit& hit) {
    return spawn(hit.point, Quat::fromToRotation(Vec3::up(), hit.normal));
}

void SLite::Place() {
    if (bmbsc >= mxbmb) return;
    if (auto hit = aimRay()) {
        Entity* e = placeAt(*hit);
        if (e && scenesettings::SS && scenesettings::SS->velcro) e->add<Velcro>();
        countCharge(e);
    }
    refreshCounter();
}

void SLite::Boom() {
    if (bmbsc == 0) {
        PlaceBoom();
        return;
    }
    for (Entity* e : scene()->findWithTag(kRocketTag))
        if (auto* charge = e->get<Charge>()) charge->Dead();
    bmbsc = 0;
    refreshCounter();
}

void SLite::PlaceBoom() {
    auto hit = aimRay();
    if (!hit) return;
    if (Entity* e = placeAt(*hit))
        if (auto* charge = e->get<Charge>()) charge->Dead();
}

void SLite::PlaceEarthQuake() {
    auto hit = aimRay();
    if (!hit) return;
    spawn({hit->point.x, kWorldHeight, hit->point.z}, yawOnly(transform()));
}

void SLite::AirSpawn() {
    auto hit = aimRay();
    if (!hit) return;
    auto top =
        scene()->system<PhysicsWorld>().raycast(hit->point + Vec3{0, kDropProbeHeight, 0}, Vec3::down());
    if (!top) return;
    Entity* e = spawn(top->point + Vec3{0, kDropHeight, 0}, yawOnly(transform()));
    if (!e) return;
    if (auto* body = e->get<Rigidbody>()) body->addForce({0, -kDropPush, 0}, ForceMode::Force);
}

void SLite::DeadRocket() {
    // The detonating charge still carries its tag; a charge without it must not drive the count negative.
    bmbsc = std::max(0, scene()->countWithTag(kRocketTag) - 1);
    refreshCounter();
}

void SLite::ClearAll() {
    for (const char* tag : {kRocketTag, kExplosionTag})
        for (Entity* e : scene()->findWithTag(tag))
            scene()->destroy(e);
    bmbsc = 0;
    refreshCounter();
}

void SLite::Antzoom() {
    if (!checkzoom) return;
    Camera* c = cam.get();
    if (!c) return;
    if (sens != 0)
        if (auto* look = c->entity().get<MouseLookRotator>()) look->rotationSpeed = sens;
    if (startzoom != 0) c->fieldOfView = startzoom;
}

void SLite::SetAutoSpeed(float tm) {
    // A rate of zero or less has no period; the slider's range never gives one.
    if (!(tm > 0)) return;
    autotime = 1 / tm;
}

void SLite::ToggleAutoShoot(bool sht) {
    PrefStore::current().setFloat(prefkey::kAutoGunTime, autotime);
    autoshoot = sht;
    if (sht) startRoutine(AutoShoot());
}

void SLite::fireOnce() {
    switch (useType) {
    case kLaunch:
        MShoot();
        break;
    case kPlace:
        Place();
        break;
    case kEarthQuake:
        PlaceEarthQuake();
        break;
    case kAirDrop:
        AirSpawn();
        break;
    default:
        break;
    }
}

Routine SLite::AutoShoot() {
    // Game time runs at the time scale, so a period scaled by it lasts `autotime` real seconds.
    double next = clock().time + autotime * clock().timeScale;
    while (autoshoot) {
        if (clock().time > next) {
            fireOnce();
            next = clock().time + autotime * clock().timeScale;
        }
        co_await nextFrame();
    }
}

} // namespace destruct
