// Lrocket: start-up by flight kind, the two flight steps, tumbling and the dissolving of small balls.
#include "weapons/lrocket.h"

#include "weapons/aim_solver.h"

#include "destruction/debrie_set.h"
#include "platform/core/random.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "settings/scenesettings.h"

#include <algorithm>
#include <cmath>

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(Lrocket);

namespace {

constexpr float kThrowSpeed = 20;      // m/s of a thrown ball, whatever its `speed`
constexpr float kTopSpeedFactor = 10;  // thrust stops near this many times `speed`
constexpr float kStraightThrust = 500; // N per unit of speed and second of frame time, at the full-speed step
constexpr float kBeeThrust = 100;
constexpr float kBeeTurn = 10;       // degrees a second per unit of speed
constexpr float kSmallBall = 1;      // balls below this x scale dissolve
constexpr float kDebrisBall = 1.5f;  // only balls below this x scale become debris
constexpr double kDissolveDelay = 4; // game seconds
constexpr float kFastSweep = 30;     // sweep speed above which a ball needs continuous-dynamic detection

} // namespace

void Lrocket::visitFields(FieldVisitor& v) {
    int kind = static_cast<int>(type);
    v.field("type", kind);
    type = static_cast<ChargeType>(kind);
    v.field("smok", smok);
    v.field("light", light);
    v.field("speed", speed);
    v.field("rb", rb);
}

float Lrocket::tumbleStrength(float scat) {
    float s = scat / 125;
    return s * (s * 2);
}

int Lrocket::ballCollisionDetection(float rate, float xScale) {
    float sweep = std::sqrt(rate / xScale) * kThrowSpeed;
    return sweep > kFastSweep ? Rigidbody::kContinuousDynamic : Rigidbody::kContinuous;
}

void Lrocket::start() {
    scenesettings* ss = scenesettings::SS.get();
    if (ss && !ss->Smoke)
        if (Entity* s = smok.get()) scene()->destroy(s);
    if (ss && !ss->Light)
        if (Entity* l = light.get()) scene()->destroy(l);
    auto* body = entity().get<Rigidbody>();
    if (!body) {
        scene()->destroy(&entity());
        return;
    }
    speed *= Random::global().range(0.9f, 1.1f);
    rb = body;
    if (aimAt) aimFlight(*body);
    switch (type) {
    case ChargeType::OneShot:
        throwBall();
        return;
    case ChargeType::Stright:
        moveShell = [this](float dt, float) { straightStep(dt); };
        body->setVelocity(transform().forward() * speed);
        break;
    case ChargeType::BeeLike:
        moveShell = [this](float dt, float t) { beeStep(dt, t); };
        break;
    case ChargeType::FallFly:
        moveShell = [this](float dt, float) { straightStep(dt); };
        break;
    }
    if (scenesettings::Scat > 0) startRoutine(RandRot());
}

std::optional<FlightModel> Lrocket::flight(float spd, const Rigidbody& body, Vec3 gravity, float step) const {
    Vec3 g = body.useGravity ? gravity : Vec3{};
    float thrust = spd * kStraightThrust * scenesettings::physicsDeltaTime / std::max(body.mass, 1e-4f);
    switch (type) {
    case ChargeType::Stright:
        return FlightModel{spd, thrust, spd * kTopSpeedFactor, body.drag, g, step};
    case ChargeType::FallFly:
        return FlightModel{0, thrust, spd * kTopSpeedFactor, body.drag, g, step};
    case ChargeType::OneShot:
        return FlightModel{kThrowSpeed, 0, 0, body.drag, g, step};
    case ChargeType::BeeLike:
        break;
    }
    return std::nullopt;
}

void Lrocket::aimFlight(const Rigidbody& body) {
    std::optional<FlightModel> m =
        flight(speed, body, scene()->system<PhysicsWorld>().gravity(), clock().fixedDeltaTime);
    if (!m) return;
    if (std::optional<Vec3> dir = solveAim(transform().position(), *aimAt, *m))
        transform().setRotation(aimScatter * Quat::lookRotation(*dir, Vec3::up()));
}

void Lrocket::throwBall() {
    rb->addForce(transform().forward() * kThrowSpeed, ForceMode::VelocityChange);
    float xScale = transform().localScale().x;
    if (xScale < kSmallBall) startRoutine(AddDissolver());
    float rate = scenesettings::SS ? scenesettings::SS->rate : 1.0f;
    rb->collisionDetection = ballCollisionDetection(rate, xScale);
    // A thrown ball has no flight step and no tumbling; only its dissolver runs.
    setEnabled(false);
}

void Lrocket::update() {
    if (!moveShell) return;
    // The flight steers by the body's motion: it acts on the step as it lands when one is in flight,
    // with this frame's time.
    scene()->system<PhysicsWorld>().afterStep(
        [self = Ref<Lrocket>(this), dt = clock().deltaTime, t = float(clock().time)] {
            if (Lrocket* r = self.get()) r->fly(dt, t);
        });
}

void Lrocket::fly(float dt, float t) {
    if (moveShell) moveShell(dt, t);
}

void Lrocket::StrightFly() {
    straightStep(clock().deltaTime);
}

void Lrocket::BeeFly() {
    beeStep(clock().deltaTime, float(clock().time));
}

void Lrocket::straightStep(float dt) {
    Rigidbody* body = rb.get();
    if (!body || body->velocity().length() >= speed * kTopSpeedFactor) return;
    // A force acts over one physics step, and slow motion shortens the step: scaled to the full-speed step,
    // the thrust gives the same push a game second at any speed, so a slowed rocket flies the same path.
    float stepShare = scenesettings::physicsDeltaTime / std::max(clock().fixedDeltaTime, 1e-4f);
    body->addForce(transform().forward() * (speed * dt * kStraightThrust * stepShare), ForceMode::Force);
}

void Lrocket::beeStep(float dt, float t) {
    Rigidbody* body = rb.get();
    if (!body) return;
    float v = body->velocity().length();
    transform().rotate(Vec3::right(), dt * std::sin(t * speed) * speed * kBeeTurn, Space::Self);
    transform().rotate(Vec3::up(), dt * std::cos(t * speed) * speed * kBeeTurn, Space::Self);
    if (v < speed * kTopSpeedFactor)
        body->addForce(transform().forward() * (speed * dt * kBeeThrust), ForceMode::Force);
}

Routine Lrocket::RandRot() {
    if (!entity().get<Rigidbody>()) co_return;
    Random& random = Random::global();
    float strength = tumbleStrength(scenesettings::Scat);
    float x = random.range(-strength, strength);
    float y = random.range(-strength, strength);
    double next = clock().time + 0.15;
    for (;;) {
        if (clock().time >= next) {
            x = random.range(-strength, strength);
            y = random.range(-strength, strength);
            next = clock().time + random.range(0.05f, 0.3f);
        }
        float dt = clock().deltaTime;
        if (Rigidbody* body = rb.get()) body->addRelativeTorque({dt * x, dt * y, 0}, ForceMode::Force);
        co_await nextFrame();
    }
}

Routine Lrocket::AddDissolver() {
    co_await waitSeconds(kDissolveDelay);
    float xScale = transform().localScale().x;
    if (xScale < kDebrisBall) entity().add<DebrieSet>()->TimeToDeath(1 + 3 * xScale);
    scene()->destroy(this);
}

} // namespace destruct
