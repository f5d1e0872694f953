// Charge: fuse, impact budget, detonation (sound, smoke, effect, volume) and the shell released after.
#include "explosions/charge.h"

#include "destruction/debrie_set.h"
#include "destruction/velcro.h"
#include "explosions/explosion.h"
#include "explosions/remove_after.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "settings/scenesettings.h"

#include <cmath>
#include <cstring>

namespace destruct {

// Takes a charge from armed to gone. The fuse, a contact or a direct call leads to Dead, which
// acts only while ce is set and clears it. Dead starts Deaddy, then makes the sound, smoke, effect
// and blast volume. Deaddy saves the velocity in velDirection, and a frame later destroys the
// entity and releases the shell, whose pieces that velocity throws. Scene settings steer smoke,
// effect pack and contact handling, with defaults when no settings instance exists.
DESTRUCT_REGISTER_COMPONENT(Charge);

namespace {

constexpr int kVolumeLayer = 9;
constexpr float kSmokeLinger = 0.8f;
constexpr float kOrphanVolumeLife = 2;

bool smokeOn() {
    return !scenesettings::SS || scenesettings::SS->Smoke;
}

// A Velcro makes the charge under it sticky; it reaches the charge through this hook.
const bool kStickyHook = [] {
    // Velcro::awake removes its component when this returns false, so an entity without a Charge
    // does not become sticky. The budget replaces whatever detonationForce held.
    Velcro::setChargeBudget = [](Entity& e, float impactBudget) {
        auto* charge = e.get<Charge>();
        if (!charge) return false;
        charge->detonationForce = impactBudget;
        return true;
    };
    return true;
}();

template <class T> void removeFirst(Entity& e) {
    if (T* c = e.get<T>()) e.scene()->destroy(c);
}

// Rocket flight lives with the weapons; the charge only needs it gone, so it goes by its type name.
void removeNamed(Entity& e, const char* typeName) {
    // A component marked for removal can still be in the list, so it is skipped.
    for (auto& c : e.components())
        if (!c->destroying() && std::strcmp(c->typeName(), typeName) == 0) {
            e.scene()->destroy(c.get());
            return;
        }
}

} // namespace

void Charge::visitFields(FieldVisitor& v) {
    v.field("overrideForce", overrideForce);
    v.field("peakTime", peakTime);
    v.field("radius", radius);
    v.field("duration", duration);
    v.field("force", force);
    v.field("sizer", sizer);
    v.field("exsound", exsound);
    v.field("Explosion", Explosion);
    v.field("ForceExplosion", ForceExplosion);
    v.field("Debr", Debr);
    v.field("LifeTime", LifeTime);
    v.field("spawn", spawn);
    v.field("smoke", smoke);
    v.field("ce", ce);
    v.field("detonationForce", detonationForce);
    v.field("velDirection", velDirection);
}

float Charge::impulseDivisor(float timeScale) {
    // Slow motion makes impacts count for more: at time scale 0.25 the divisor is about 0.62, so
    // an impulse of 10 spends about 16. The lower bound keeps the divisor off zero when time
    // stands still.
    return clamp(std::pow(timeScale, 0.35f), 0.1f, 1.0f);
}

void Charge::start() {
    if (!spawn) spawn = &entity();
    if (LifeTime > 0) startRoutine(fuse());
    if (!smokeOn())
        if (Entity* s = smoke.get()) scene()->destroy(s);
    if (auto* body = entity().get<Rigidbody>()) {
        bool smooth = !scenesettings::SS || scenesettings::SS->interpolation;
        body->interpolation = smooth ? Rigidbody::kInterpolate : Rigidbody::kNoInterpolation;
    }
}

Routine Charge::fuse() {
    co_await waitSeconds(LifeTime);
    // If a contact set the charge off during the wait, Dead finds ce cleared and returns.
    DeadT();
}

void Charge::DeadT() {
    removeFirst<BoxCollider>(entity());
    Dead();
}

void Charge::onCollisionEnter(const Collision& c) {
    if (!ce) return;
    bool always = scenesettings::SS && scenesettings::SS->AlwaysDetonate;
    if (detonationForce > 0 && !always) {
        // With a budget of 24 at time scale 1, two contacts of 10 leave 4 and a third of 5 brings
        // it to -1, which detonates. A budget that starts at 0 or below skips this, so the first
        // contact detonates.
        detonationForce -= c.impulse.length() / impulseDivisor(clock().timeScale);
        if (detonationForce > 0) return;
    }
    Dead();
}

void Charge::Dead() {
    if (!ce) return;
    // Repeated from start because a detonation can come before start has run, and the steps below
    // read spawn.
    if (!spawn) spawn = &entity();
    // Cleared before the steps below, so a further call to Dead returns at the test above.
    ce = false;
    startRoutine(Deaddy());
    playSound();
    releaseSmoke();
    showEffect();
    destruct::Explosion* volume = createVolume();
    // createVolume returns null when its template has no Explosion on the root; there is then
    // nothing to receive the values.
    if (overrideForce && volume) {
        volume->duration = duration;
        volume->distance = radius;
        volume->Hit = force;
        volume->maxRadTime = peakTime;
    }
    if (launcherDeadRocket) launcherDeadRocket();
}

Routine Charge::Deaddy() {
    Entity& e = entity();
    removeFirst<BoxCollider>(e);
    removeFirst<CapsuleCollider>(e);
    // Read before the wait because releaseShell needs it afterwards. Without a body velDirection
    // keeps its earlier value.
    if (auto* body = e.get<Rigidbody>()) velDirection = body->velocity();
    removeNamed(e, "Lrocket");
    removeFirst<FixedJoint>(e);
    co_await nextFrame();
    // Removal waits for the end of the frame, so releaseShell can still read this entity's
    // transform.
    scene()->destroy(&e);
    releaseShell();
}

void Charge::playSound() {
    const Template* t = exsound.get();
    if (!t) return;
    Entity* s = scene()->instantiate(*t, spawn->transform().position(), transform().rotation());
    auto* source = s->getInChildren<AudioSource>();
    RemoveAfter::schedule(*s, source ? source->clipLength() : 0);
}

void Charge::releaseSmoke() {
    Entity* s = smoke.get();
    if (!s) return;
    // Moved up to the charge's parent, since as a child the smoke would vanish with the charge
    // instead of lingering.
    s->transform().setParent(transform().parent(), true);
    if (smokeOn())
        RemoveAfter::schedule(*s, kSmokeLinger);
    else
        scene()->destroy(s);
}

void Charge::showEffect() {
    if (scenesettings::explosion != 1) return;
    int pack = scenesettings::SS ? scenesettings::SS->explosionPack : 0;
    // A pack number outside the list shows no effect; the blast volume is still created.
    if (pack < 0 || pack >= static_cast<int>(Explosion.size())) return;
    const Template* t = Explosion[static_cast<size_t>(pack)].get();
    if (!t) return;
    Quat rot = overrideForce ? Quat::identity() : transform().rotation();
    Entity* fx = scene()->instantiate(*t, spawn->transform().position(), rot);
    fx->setTag("Explosion");
    // The template's x scale sets all three axes: 2 with a sizer of 1.5 gives 3. The product stays
    // in the field.
    sizer *= fx->transform().localScale().x;
    fx->transform().setLocalScale({sizer, sizer, sizer});
    if (overrideForce && force > 0) tuneEffect(*fx);
}

void Charge::tuneEffect(Entity& fx) {
    auto* main = fx.get<ParticleSystem>();
    if (!main) return;
    // For radius 4 and duration 1 the root is 2, which gives a flash size of 10.4, a size
    // multiplier of 3.2, a lifetime of 0.2, a speed of 14 and 18 particles.
    float root = std::sqrt(radius);
    if (Entity* second = fx.transform().child(1))
        if (auto* flash = second->get<ParticleSystem>()) {
            flash->startSize = radius * 2.6f;
            flash->emit(1);
        }
    main->sizeOverLifetime.enabled = true;
    main->sizeOverLifetime.curve.keys = {{0, 1}, {1, 0.5f}};
    main->sizeOverLifetime.multiplier = root * 1.6f;
    // Lifetime grows and speed falls with the root of the duration, so their product stays at 0.7
    // times the radius: 2.8 for radius 4, whatever the positive duration.
    main->startLifetime = 0.1f * root * std::sqrt(duration);
    // A charge without a duration keeps the template's speed rather than an infinite one.
    if (duration > 0) main->startSpeed = 7 * root / std::sqrt(duration);
    main->emit(static_cast<int>(radius * root * 2.25f));
}

destruct::Explosion* Charge::createVolume() {
    Scene& sc = *scene();
    if (const Template* t = ForceExplosion.get()) {
        Entity* v = sc.instantiate(*t, spawn->transform().position(), transform().rotation());
        v->setLayer(kVolumeLayer);
        auto* volume = v->get<destruct::Explosion>();
        // An Explosion removes its own entity when its duration ends; without one, this timer has
        // to do it.
        if (!volume) RemoveAfter::schedule(*v, kOrphanVolumeLife);
        return volume;
    }
    Entity* v = sc.createEntity("Explosion");
    v->setLayer(kVolumeLayer);
    v->setTag("Explosion");
    // The bare volume sits at the charge itself, while one from a template appears at spawn.
    v->transform().setPosition(transform().position());
    return v->add<destruct::Explosion>();
}

void Charge::releaseShell() {
    const Template* t = Debr.get();
    if (!t) return;
    Scene& sc = *scene();
    Entity* shell = sc.instantiate(*t, transform().position(), transform().rotation());
    shell->transform().setLocalScale(transform().localScale());
    Entity* parent = shell->transform().parent();
    bool thrown = velDirection.length() > 0.1f;
    // Each pass moves child 0 out, so the count falls until the shell is empty. This must finish
    // before the shell is destroyed, or the remaining pieces would go with it.
    while (shell->transform().childCount() > 0) {
        Entity* piece = shell->transform().child(0);
        piece->transform().setParent(parent, true);
        // A charge moving at 20 gives each piece with a body a force of 2000; at 0.1 or slower
        // there is no push.
        if (auto* body = piece->get<Rigidbody>(); body && thrown)
            body->addForce(velDirection * 100, ForceMode::Force);
        if (auto* frag = piece->get<DebrieSet>())
            frag->Dimolished(false, piece->transform().localScale().x < 10 ? 0.05f : 2.0f);
    }
    sc.destroy(shell);
}

} // namespace destruct
