// DebrieSet and Debries: fragment set-up, brief welding, and the shrink-out.
#include "destruction/debrie_set.h"

#include "destruction/destructer.h"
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
#include "settings/debris_budget.h"
#include "settings/debris_level.h"
#include "settings/scenesettings.h"

#include <algorithm>
#include <cmath>

namespace destruct {

// Runs a fragment from its registration with the debris budget to its removal. awake() asks the
// budget for a place, prepares the body and sets the weld strength; a refused fragment starts to
// dissolve at once. For a short time after start(), contacts may weld it to other fragments or
// blocks with breakable joints. Removal goes through Dimolished(), which gives the budget place
// back and then destroys or shrinks the entity. Debries is separate: it swaps its entity for a
// template clone.
DESTRUCT_REGISTER_COMPONENT(DebrieSet);
DESTRUCT_REGISTER_COMPONENT(Debries);

namespace {
const bool kConsole = [] {
    auto& t = Reflection::type(DebrieSet::kTypeName);
    t.methods["Dimolished"] = bindMethod(&DebrieSet::Dimolished);
    t.methods["TimeToDeath"] = bindMethod(&DebrieSet::TimeToDeath);
    t.methods["DisColid"] = bindMethod(&DebrieSet::DisColid);
    Reflection::type(Debries::kTypeName).methods["Dead"] = bindMethod(&Debries::Dead);
    return true;
}();

// The budget lets go of a fragment itself, so it is unregistered first: it must not call back.
const bool kBudgetHook = [] {
    demolishDebris = [](Entity& e, bool instantDeath) {
        auto* frag = e.get<DebrieSet>();
        // False tells the caller that the entity is no fragment and nothing was done to it.
        if (!frag) return false;
        // A negative listID makes Dimolished() skip RemoveDebri().
        frag->listID = -1;
        frag->Dimolished(instantDeath, 1);
        return true;
    };
    return true;
}();
} // namespace

void DebrieSet::visitFields(FieldVisitor& v) {
    v.field("rand", rand);
    v.field("joinType", joinType);
    v.field("cancolid", cancolid);
    v.field("mlt", mlt);
    v.field("cf", cf);
    v.field("listID", listID);
    v.field("inited", inited);
    v.field("isGlass", isGlass);
    v.field("contacts", contacts);
}

float DebrieSet::levelMassFactor(int level) {
    return debris_level::massFactor(level);
}

void DebrieSet::awake() {
    bornAt_ = clock().time;
    bornFrame_ = clock().frameCount;
    listID = scenesettings::SS ? scenesettings::SS->DebriApprove(&entity()) : 0;
    InitRB();
    if (listID < 0) {
        Dimolished(false, 1);
        return;
    }
    if (joinType == 0)
        cf = scenesettings::StoneHoldForce;
    else if (joinType == 9)
        cf = scenesettings::AllHoldForce;
    else if (joinType == 1)
        cf = scenesettings::WoodHoldForce;
    cf *= debris_level::jointFactor(debris_level::current());
    // Reading the renderer's own copy names it after its source: a glass fragment's copy of "Glass"
    // is "Glass (Instance)", of an already copied "Glass (Instance)" one more " (Instance)".
    if (auto* r = entity().get<MeshRenderer>()) {
        const std::string& name = r->material()->name;
        if (name == "Glass (Instance)" || name == "Glass (Instance) (Instance)") {
            isGlass = true;
            if (auto* body = entity().get<Rigidbody>()) body->mass /= 1.5f;
            transform().setLocalScale(transform().localScale() * 0.99f);
        }
    }
}

void DebrieSet::InitRB() {
    // By the formula in the header, level 0 gives about 0.71 and level 1 gives 0.5.
    mlt = levelMassFactor(debris_level::current());
    Rigidbody* body = entity().get<Rigidbody>();
    // A body that is already there keeps its mass; `inited` marks one added here.
    if (!body) {
        body = entity().add<Rigidbody>();
        body->mass = mlt;
        inited = true;
    }
    body->interpolation = Rigidbody::kInterpolate;
    body->solverIterations = 4;
}

void DebrieSet::start() {
    // The wait runs in game time, so multiplying by the time scale keeps the window near 0.2 real
    // seconds: at half speed it waits 0.1 game seconds.
    if (cancolid) startRoutine(closeWindowAfter(0.2 * clock().timeScale));
}

double DebrieSet::windowStart() const {
    const Clock& c = clock();
    // Began in this frame's step events, before the start steps: from the time they were told under,
    // which for a step spread over frames is that of the frame it fell due in.
    if (bornFrame_ == c.frameCount) return bornAt_;
    // Began under a clock older than the last frame's: a spread step's events told during a frame,
    // finished early because code read a body's motion. From the time they were told under, too.
    double lastFrame = c.time - c.deltaTime;
    if (bornAt_ + std::max(1e-9, 1e-3 * double(c.deltaTime)) < lastFrame) return bornAt_;
    // Began late in the last frame: from its start step, as the window always ran.
    return c.time;
}

Routine DebrieSet::closeWindowAfter(double seconds) {
    window_.end = windowStart() + seconds;
    co_await waitSeconds(std::max(0.0, window_.end - clock().time));
    window_.lapse(cancolid);
}

bool DebrieSet::inWindow() const {
    return window_.openAt(cancolid, clock().time, clock().deltaTime);
}

void DebrieSet::DisColid() {
    window_.close(cancolid);
}

void DebrieSet::onCollisionEnter(const Collision& c) {
    if (isGlass || !inWindow()) return;
    ++contacts;
    int limit = scenesettings::SS ? scenesettings::SS->conatctsLimit : 3;
    if (contacts >= limit) window_.close(cancolid);
    Entity* other = c.entity;
    Rigidbody* otherBody = other ? other->get<Rigidbody>() : nullptr;
    if (!otherBody || joinType == -1) return;
    bool sameParent = other->transform().parent() == transform().parent();
    float strength;
    if (auto* frag = other->get<DebrieSet>()) {
        if (!Destructer::joins(joinType, frag->joinType, sameParent)) return;
        strength = Random::global().range(0.5f, 2.0f) * 25 * cf * mlt;
    } else if (auto* block = other->get<Destructer>()) {
        if (!Destructer::joins(joinType, block->joinType, sameParent)) return;
        strength = Random::global().range(0.75f, 1.5f) * 80 * cf * std::sqrt(mlt);
    } else {
        return;
    }
    auto* joint = entity().add<FixedJoint>();
    joint->connectedBody = otherBody;
    joint->breakForce = strength;
    joint->breakTorque = strength;
}

void DebrieSet::Dimolished(bool instantDeath, float speed) {
    if (listID >= 0 && scenesettings::SS) scenesettings::SS->RemoveDebri(&entity());
    // An inactive entity is destroyed at once instead of shrinking.
    if (instantDeath || !entity().activeInHierarchy()) {
        if (Scene* s = scene()) s->destroy(&entity());
    } else {
        startRoutine(Dissolve(speed));
    }
    // Marks the place as given back, so a second call does not unregister again.
    listID = -3;
}

// Takes the same amount off each axis per frame, scaled by frame time so that the frame rate
// doesn't matter. At a final speed of 1 that is 50 units a second: a fragment of scale 57 lasts
// about one second before it reaches 7.
Routine DebrieSet::Dissolve(float speed) {
    entity().setLayer(2);
    speed *= Random::global().range(0.8f, 1.3f);
    // Judged after the random factor. A slow shrink goes on almost to nothing, a faster one ends
    // at 7; a fragment already at or below its limit goes without shrinking.
    float minSize = speed < 0.2f ? 0.05f : 7.0f;
    while (transform().localScale().x > minSize) {
        float shrink = clock().deltaTime * 50 * speed;
        transform().setLocalScale(transform().localScale() - Vec3{shrink, shrink, shrink});
        co_await nextFrame();
    }
    if (Scene* s = scene()) s->destroy(&entity());
}

void DebrieSet::TimeToDeath(float time) {
    startRoutine(DeadInTime(time));
}

Routine DebrieSet::DeadInTime(float time) {
    co_await waitSeconds(time);
    // Larger fragments shrink faster: scale 4 gives speed 0.1, scale 100 gives 0.5.
    Dimolished(false, 0.05f * std::sqrt(transform().localScale().x));
}

void Debries::Dead() {
    Scene* s = scene();
    if (!s) return;
    // The clone takes this entity's place before it goes; without a template the entity is just
    // removed.
    if (const Template* t = debries.get()) s->instantiate(*t, transform().position(), transform().rotation());
    s->destroy(&entity());
}

} // namespace destruct
