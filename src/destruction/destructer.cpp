// Destructer: welding window, wear from contacts and broken joints, and breaking into fragments.
#include "destruction/destructer.h"

#include "destruction/debrie_set.h"
#include "platform/core/random.h"
#include "platform/physics/collision.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/reflection.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "settings/debris_level.h"
#include "settings/scenesettings.h"

#include <algorithm>
#include <cmath>

namespace destruct {

// Contacts mean two different things over a block's life: while the welding window is open they
// create joints, and afterwards they cost hit points. awake draws the strengths, start provides
// the body and starts the window's timer. Later contacts, breaking joints and Damage all lower
// `hp`, and at zero or less they call Dead. Dead swaps the block for the pieces of a template,
// each given a DebrieSet that carries on the block's join kind, velocity and gravity setting.
DESTRUCT_REGISTER_COMPONENT(Destructer);

namespace {
const bool kConsole = [] {
    auto& t = Reflection::type(Destructer::kTypeName);
    t.methods["Dead"] = [](Component* c, const ConsoleArgs&) -> nlohmann::json {
        if (auto* d = dynamic_cast<Destructer*>(c)) d->Dead();
        return nullptr;
    };
    t.methods["Damage"] = bindMethod(&Destructer::Damage);
    t.methods["PhysGo"] = bindMethod(&Destructer::PhysGo);
    return true;
}();
} // namespace

namespace {

// Switches contact damage on and also selects the wear formula for broken joints; without scene
// settings it is off.
bool collisionDamage() {
    return scenesettings::SS && scenesettings::SS->ProDest;
}

bool hasGlassMaterial(const Entity& e) {
    auto* r = e.get<MeshRenderer>();
    // Looks at the shared material, since a renderer's own copy would carry " (Instance)" in its
    // name and fail the comparison.
    return r && r->sharedMaterial() && r->sharedMaterial()->name == "Glass";
}

} // namespace

void Destructer::visitFields(FieldVisitor& v) {
    v.field("joinType", joinType);
    v.field("hp", hp);
    v.field("tensity", tensity);
    v.field("earthed", earthed);
    v.field("debs", debs);
    v.field("dest", dest);
    v.field("cancolid", cancolid);
    v.field("contacts", contacts);
}

float Destructer::holdFactor(int kind) {
    if (kind == 0) return scenesettings::StoneHoldForce;
    if (kind == 1) return scenesettings::StoneHoldForce * scenesettings::WoodHoldForce;
    return scenesettings::AllHoldForce;
}

// Judged from one side only: kind 9 welds to kind 0, but 0 refuses 9, so that joint comes from the
// 9 block's own contact event.
bool Destructer::joins(int mine, int other, bool sameParent) {
    if (mine == -1) return false;
    if (mine == other) return mine != 1 || sameParent;
    return mine == 9;
}

// With 3 entries, levels 0, 1, 2 and 3 give slots 0, 0, 1 and 2; with 5 entries the level is the
// slot. An empty list also gives 0, so the caller must check for that before indexing.
int Destructer::slotFor(int level, int count) {
    int i = level;
    if (level != 0 && count < 5) i -= 1;
    return std::clamp(i, 0, std::max(0, count - 1));
}

void Destructer::awake() {
    Random& rnd = Random::global();
    tensity *= rnd.range(0.7f, 1.3f);
    hp *= rnd.range(0.7f, 1.3f);
    if (hasGlassMaterial(entity())) {
        // Starting from 10 hit points, the draw gives 7 to 13, which leaves glass with about 0.54
        // to 1.
        hp /= 13;
        tensity /= 5;
        if (auto* body = entity().get<Rigidbody>()) body->mass = 0.33f;
    }
}

void Destructer::start() {
    Rigidbody* body = entity().get<Rigidbody>();
    if (!body) {
        body = entity().add<Rigidbody>();
        body->useGravity = false;
    }
    body->collisionDetection = Rigidbody::kContinuous;
    body->interpolation = Rigidbody::kInterpolate;
    body->isKinematic = false;
    startRoutine(CollisionMode());
}

Routine Destructer::CollisionMode() {
    constexpr double kWindow = 2;
    // The end is recorded before waiting so that inWindow can compare event times with it. Real
    // time keeps slow motion from stretching the window.
    window_.end = clock().realtimeSinceStartup + kWindow;
    co_await waitRealSeconds(kWindow);
    window_.lapse(cancolid);
}

bool Destructer::inWindow() const {
    return window_.openAt(cancolid, clock().realtimeSinceStartup, clock().unscaledDeltaTime);
}

void Destructer::PhysGo() {
    if (auto* body = entity().get<Rigidbody>()) body->isKinematic = false;
}

void Destructer::onCollisionEnter(const Collision& c) {
    Entity* other = c.entity;
    if (!other) return;
    if (inWindow()) {
        ++contacts;
        Entity* parent = transform().parent();
        // A block under a parent with a body of its own counts the contact but makes no joint.
        if (parent && parent->get<Rigidbody>()) return;
        Rigidbody* otherBody = other->get<Rigidbody>();
        auto* otherBlock = other->get<Destructer>();
        if (otherBody && otherBlock) {
            if (joinType == -1) return;
            bool sameParent = other->transform().parent() == parent;
            if (!joins(joinType, otherBlock->joinType, sameParent)) return;
            float strength = holdFactor(joinType) * debris_level::jointFactor(debris_level::current());
            auto* joint = entity().add<FixedJoint>();
            joint->connectedBody = otherBody;
            // The two keep touching, so the contact carries the weight of what stands on the block and the
            // weld only the pull and shear that would tear the structure apart.
            joint->enableCollision = true;
            // Stone at a joint factor of 1 gives 1.5 x 105 = 157.5, spread to 126 to 189. The
            // torque is derived from the drawn force, so both limits share one draw.
            joint->breakForce = strength * 105 * Random::global().range(0.8f, 1.2f);
            joint->breakTorque = 1.5f * joint->breakForce;
        } else if (earthed && other->tag() == "Finish") {
            auto* joint = entity().add<FixedJoint>();
            joint->connectedBody = otherBody;
            // Ground joints depend on `tensity` alone, not on join kind or detail level.
            joint->breakForce = tensity * 150;
            joint->breakTorque = tensity * 225;
        }
        // Leaves before the damage code, so blocks settling against each other in the window lose
        // no hit points.
        return;
    }
    int level = debris_level::current();
    if (!collisionDamage() || !debris_level::blocksBreak(level)) return;
    // At level 1 and normal time, an impact speed of 6 costs 6 points, 0.67 against debris
    // (divided by 9) and 14.4 against the ground. Half speed time scales the loss by about 0.93.
    float d = c.relativeVelocity.length() * (1.1f - 0.1f * float(level));
    float scale = clock().timeScale;
    if (scale > 0.02f) d *= std::pow(scale, 0.1f);
    if (other->tag() == "Debries")
        d /= 3 + 6 * float(level);
    else if (other->tag() == "Finish")
        d *= 2.4f;
    // Tiny knocks are dropped, so they can't add up to a break.
    if (d <= 0.1f) return;
    hp -= d;
    if (hp <= 0) Dead();
}

void Destructer::onJointBreak(float force) {
    if (inWindow()) return;
    // A force of 1000 costs about 6.5 points with collision damage on and about 15.8 with it off.
    hp -= collisionDamage() ? std::pow(force, 0.33f) / 1.5f : 0.5f * std::sqrt(force);
    if (hp <= 0) Dead();
}

void Destructer::Damage(float dmg) {
    hp -= dmg;
    if (hp <= 0) Dead();
}

void Destructer::Dead(bool) {
    int level = debris_level::current();
    // `dest` makes repeated calls harmless to the fragment count. Where the level forbids
    // breaking, it stays false, so a later Damage or joint break can try again.
    if (dest || !debris_level::blocksBreak(level)) return;
    dest = true;
    if (scenesettings* ss = scenesettings::SS.get()) ss->SomethingBroke();
    Rigidbody* body = entity().get<Rigidbody>();
    Vec3 v = body ? body->velocity() : Vec3{};
    Scene* sc = scene();
    if (!sc) return;
    // Requested before the early returns, so a block without fragments still disappears. The code
    // below keeps using this entity's transform, body and renderer, so it must outlive this call.
    sc->destroy(&entity());
    if (debs.empty()) return;
    const Debrie& slot = debs[size_t(slotFor(level, int(debs.size())))];
    if (slot.debries.empty()) return;
    const TemplateRef& pick = slot.debries[size_t(Random::global().range(0, int(slot.debries.size())))];
    const Template* t = pick.get();
    if (!t) return;
    Entity* parent = transform().parent();
    Entity* set = sc->instantiate(*t, transform().position(), transform().rotation(), parent);
    auto* renderer = entity().get<MeshRenderer>();
    // The material goes on before the DebrieSet, whose awake recognises glass by the material's
    // name.
    for (size_t i = 0; i < set->transform().childCount(); ++i) {
        Entity* piece = set->transform().child(i);
        if (auto* r = piece->get<MeshRenderer>(); r && renderer)
            r->setSharedMaterial(renderer->sharedMaterial());
        auto* frag = piece->add<DebrieSet>();
        frag->joinType = joinType;
    }
    float blockMass = body ? body->mass : 1.0f;
    float massFactor = debris_level::massFactor(level);
    // Moving a piece out shrinks the child list, so the next one is again child 0. All must leave
    // before the emptied set is destroyed, and their new parent counts in the same-parent test for
    // wood.
    while (set->transform().childCount() > 0) {
        Entity* piece = set->transform().child(0);
        piece->transform().setParent(parent, true);
        Rigidbody* pb = piece->get<Rigidbody>();
        if (!pb) {
            pb = piece->add<Rigidbody>();
            float drag = Random::global().range(0.4f, 0.6f);
            pb->drag = drag;
            pb->angularDrag = drag;
            pb->mass = blockMass * massFactor;
        }
        pb->setVelocity(v);
        if (body) pb->useGravity = body->useGravity;
    }
    sc->destroy(set);
}

} // namespace destruct
