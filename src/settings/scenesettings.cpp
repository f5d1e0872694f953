// scenesettings: loading the stored settings, and the time scale, fixed step and contact offset rules.
#include "settings/scenesettings.h"

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/console.h"
#include "platform/scene/director.h"
#include "platform/scene/entity.h"
#include "platform/scene/reflection.h"
#include "platform/scene/scene.h"
#include "platform/store/pref_store.h"
#include "settings/pref_keys.h"
#include "settings/stored_settings.h"
#include "settings/time_hold.h"

#include <algorithm>
#include <cmath>

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(scenesettings);

namespace {

// Below this setting time stops; the two modes differ at exactly this value (see SetSpeed).
constexpr float kStopSetting = 0.01f;
// Time scales at or below this count as a stopped clock when easing.
constexpr float kStoppedScale = 0.01f;
// Instant changes leave the step alone for time scales below this.
constexpr float kSteppingScale = 0.005f;
constexpr float kCatchUpPerScale = 0.33f;
constexpr float kBaseContactOffset = 0.02f;
// An impact eases into slow motion this many times faster than a change of the speed setting.
constexpr float kImpactEase = 4;

float stepFor(float timeScale, float quality) {
    return std::pow(timeScale, 0.7f) * scenesettings::physicsDeltaTime / quality;
}

// What a script sets on the clock keeps to what the stored game speed and physics quality can give it:
// a step of 1e-10 s, or a time scale of a million, would make a frame that never ends.
float heldTimeField(const std::string& field, double v) {
    const StoredSetting* speed = findStoredSetting("GameSpeed");
    const StoredSetting* quality = findStoredSetting("PhysicsQuality");
    const float fastest = speed->hi * speed->hi, slowest = speed->lo * speed->lo;
    if (field == "timeScale") return heldToRange("time.timeScale", v, 0, fastest);
    if (field == "fixedDeltaTime")
        return heldToRange("time.fixedDeltaTime", v, stepFor(slowest, quality->hi),
                           stepFor(fastest, quality->lo));
    return heldToRange("time.maximumDeltaTime", v, 0, fastest * kCatchUpPerScale);
}

Clock* clockOf(const scenesettings& s) {
    return s.scene() ? &s.scene()->clock() : nullptr;
}

} // namespace

std::string timeScaleText(float timeScale) {
    // The tolerance keeps float noise (0.29f is 0.28999999) from cutting a whole hundredth off.
    long hundredths = timeScale > 0 ? long(std::trunc(double(timeScale) * 100.0 + 1e-4)) : 0;
    std::string text = std::to_string(hundredths / 100);
    long frac = hundredths % 100;
    if (frac == 0) return text;
    text += frac < 10 ? ".0" : ".";
    return text + std::to_string(frac % 10 == 0 ? frac / 10 : frac);
}

void scenesettings::visitFields(FieldVisitor& v) {
    v.field("ProDest", ProDest);
    v.field("Light", Light);
    v.field("Smoke", Smoke);
    v.field("AlwaysDetonate", AlwaysDetonate);
    v.field("AdditionDebs", AdditionDebs);
    v.field("velcro", velcro);
    v.field("forceTimeChange", forceTimeChange);
    v.field("interpolation", interpolation);
    v.field("impactSlowMo", impactSlowMo);
    v.field("maxDebris", maxDebris);
    v.field("explosionPack", explosionPack);
    v.field("conatctsLimit", conatctsLimit);
    v.field("loadcam", loadcam);
    v.field("loadpanel", loadpanel);
    v.field("type", type);
    v.field("rate", rate);
    v.field("speedChanging", speedChanging);
    v.field("currentSpeed", currentSpeed);
    v.field("debrisList", debrisList);
}

void scenesettings::awake() {
    SS.reset(this);
    loadStored();
    // Every sound but the music is an effect; the mixer reads the volume live, whoever changes it.
    scene()->system<AudioMixer>().setGroupVolume(AudioSource::kEffectsGroup, [] { return FXV; });
    SetSpeed(rate);
    showSpeed();
}

void scenesettings::loadStored() {
    const PrefStore& p = PrefStore::current();
    for (const StoredSetting& s : storedSettings())
        if (s.load && (p.has(s.key) || !s.keptWhenAbsent)) s.load(storedValue(s));
    // Collision damage is restored only together with a stored debris detail level.
    if (!p.has(prefkey::kType)) ProDest = false;
}

void scenesettings::SetSpeed(float speed) {
    if (!std::isfinite(speed)) {
        log::warn("scenesettings: SetSpeed ignores a speed that is not a finite number");
        return;
    }
    // Past the slider's top a frame's catch-up would take longer than the frame itself, ever more so.
    if (const StoredSetting* top = findStoredSetting("GameSpeed"); top && speed > top->hi)
        speed = heldToSetting("GameSpeed", speed);
    PrefStore::current().setFloat(prefkey::kGameSpeed, speed);
    if (speed >= kStopSetting) rate = speed * speed;
    // An open menu or the HUD's pause keeps time stopped; the speed asked for applies when it lets go.
    float s = TimeHold::held() ? 0.0f : speed;
    Clock* c = clockOf(*this);
    if (!c) return;
    easeFactor_ = 1;
    if (forceTimeChange) {
        if (s < kStopSetting) {
            c->timeScale = 0;
        } else {
            c->timeScale = clockTarget();
            c->fixedDeltaTime = stepFor(c->timeScale, FDT);
        }
        if (c->timeScale >= kSteppingScale) {
            c->fixedDeltaTime = stepFor(c->timeScale, FDT);
            c->maximumDeltaTime = c->timeScale * kCatchUpPerScale;
            setContactOffset(kBaseContactOffset / std::pow(FDT, 0.66f));
        }
        showSpeed();
        return;
    }
    if (s <= kStopSetting) {
        speedChanging = false; // a running easing ends at its next step
        c->timeScale = 0;
    } else if (c->timeScale <= kStoppedScale) {
        // Easing cannot start from a stopped clock: jump.
        c->timeScale = clockTarget();
        c->fixedDeltaTime = stepFor(c->timeScale, FDT);
        c->maximumDeltaTime = c->timeScale * kCatchUpPerScale;
        showSpeed();
    } else {
        setContactOffset(kBaseContactOffset / std::pow(FDT, 0.66f));
        startEasing();
    }
}

void scenesettings::startEasing() {
    // A routine that was stopped from outside leaves speedChanging set; its handle tells the truth.
    if (speedChanging && !easing_.finished()) return;
    speedChanging = false;
    easing_ = startRoutine(GoToTargetSpeed());
}

Routine scenesettings::GoToTargetSpeed() {
    speedChanging = true;
    Clock& c = scene()->clock();
    for (;;) {
        if (!speedChanging) break;
        float target = clockTarget();
        if (c.timeScale == target) {
            // Settled: the step and catch-up limit follow the reached scale.
            c.fixedDeltaTime = Getfdt();
            c.maximumDeltaTime = c.timeScale * kCatchUpPerScale;
            break;
        }
        float maxStep = easeFactor_ * FDT * c.timeScale * c.unscaledDeltaTime;
        c.timeScale = moveTowards(c.timeScale, target, maxStep);
        c.fixedDeltaTime = Getfdt();
        c.maximumDeltaTime = c.timeScale * kCatchUpPerScale;
        showSpeed();
        co_await nextFrame();
    }
    speedChanging = false;
}

float scenesettings::clockTarget() const {
    // A player who asked for full speed or more never gets faster than asked while calm.
    return impactSlowMo && !impactSlowed_ ? std::max(rate, 1.0f) : rate;
}

void scenesettings::ImpactStarted() {
    if (!impactSlowMo) return;
    calmFor_ = 0;
    if (impactSlowed_) return;
    impactSlowed_ = true;
    // The slow motion should catch the blast itself, not the debris a second later.
    easeFactor_ = kImpactEase;
    retarget();
}

void scenesettings::SomethingBroke() {
    if (impactSlowed_) calmFor_ = 0;
}

void scenesettings::SetImpactSlowMo(bool on) {
    if (impactSlowMo == on) return;
    impactSlowMo = on;
    impactSlowed_ = false;
    easeFactor_ = 1;
    retarget();
}

void scenesettings::update() {
    if (!impactSlowed_) return;
    Clock* c = clockOf(*this);
    // A pause or an open menu is no calm: only running time counts.
    if (!c || c->timeScale <= 0) return;
    calmFor_ += c->unscaledDeltaTime;
    if (calmFor_ < kCalmAfter) return;
    impactSlowed_ = false;
    easeFactor_ = 1;
    retarget();
}

void scenesettings::retarget() {
    Clock* c = clockOf(*this);
    // A stopped clock takes the new target when time is given back.
    if (!c || TimeHold::held() || c->timeScale <= kStoppedScale) return;
    if (forceTimeChange) {
        c->timeScale = clockTarget();
        c->fixedDeltaTime = stepFor(c->timeScale, FDT);
        c->maximumDeltaTime = c->timeScale * kCatchUpPerScale;
        showSpeed();
        return;
    }
    startEasing();
}

float scenesettings::getSliderRate() const {
    return std::sqrt(rate);
}

void scenesettings::SetPhysics(float speed) {
    float q = speed;
    if (!(q > 0) || !std::isfinite(q)) {
        log::warn("scenesettings: SetPhysics ignores quality " + std::to_string(q) + " (it must be above 0)");
        return;
    }
    q = heldToSetting("PhysicsQuality", q);
    FDT = q;
    if (Clock* c = clockOf(*this); c && rate > 0) c->fixedDeltaTime = stepFor(rate, q);
    setContactOffset(kBaseContactOffset / std::pow(q, 0.7f));
}

float scenesettings::Getfdt() const {
    Clock* c = clockOf(*this);
    return stepFor(c ? c->timeScale : 1.0f, FDT);
}

float scenesettings::GetfdtRate() const {
    return stepFor(rate, FDT);
}

void scenesettings::Load(int lvl) {
    SceneDirector::instance().requestLoad(lvl);
}

Routine scenesettings::Loading(int i) {
    if (Entity* cam = loadcam.get()) cam->setActive(true);
    co_await waitSeconds(0.5);
    // The director swaps scenes at the end of this frame, ending this routine with its scene; a routine
    // still running a frame later means there was no scene by that number.
    Load(i);
    co_await nextFrame();
    if (Entity* panel = loadpanel.get()) panel->setActive(false);
    if (Entity* cam = loadcam.get()) cam->setActive(false);
}

void scenesettings::showSpeed() {
    Clock* c = clockOf(*this);
    if (Text* t = currentSpeed.get(); t && c) t->text = timeScaleText(c->timeScale);
}

void scenesettings::setContactOffset(float metres) {
    contactOffset_ = metres;
    if (Scene* s = scene()) s->system<PhysicsWorld>().setDefaultContactOffset(metres);
}

namespace {

const bool kConsole = [] {
    using S = scenesettings;
    Console::guardTimeFields(heldTimeField);
    Reflection::owner("scenesettings", S::kTypeName, [] { return static_cast<Component*>(S::SS.get()); });
    TypeReflection& t = Reflection::type(S::kTypeName);
    t.methods["SetSpeed"] = bindMethod(&S::SetSpeed);
    t.methods["GoToTargetSpeed"] = detail::bindCallable<S, void>([](S* s) {
        if (!s->speedChanging) s->startRoutine(s->GoToTargetSpeed());
    });
    t.methods["getSliderRate"] = bindMethod(&S::getSliderRate);
    t.methods["getTargetRate"] = bindMethod(&S::getTargetRate);
    t.methods["SetPhysics"] = bindMethod(&S::SetPhysics);
    t.methods["SetImpactSlowMo"] = bindMethod(&S::SetImpactSlowMo);
    t.properties["impactSlowed"] = [](Component* c) {
        return nlohmann::json(static_cast<S*>(c)->impactSlowed());
    };
    t.methods["Getfdt"] = bindMethod(&S::Getfdt);
    t.methods["GetfdtRate"] = bindMethod(&S::GetfdtRate);
    t.methods["Load"] = bindMethod(&S::Load);
    t.methods["Loading"] =
        detail::bindCallable<S, void, int>([](S* s, int i) { s->startRoutine(s->Loading(i)); });
    t.classFields["explosion"] = bindClassField(&S::explosion);
    t.classFields["MastV"] = bindClassField(&S::MastV);
    // A stored setting's field takes only what its control offers, as its loading does.
    struct Held {
        const char* field;
        float* value;
        const char* setting;
    };
    for (Held h : {Held{"FDT", &S::FDT, "PhysicsQuality"}, Held{"sens", &S::sens, "Sensitivity"},
                   Held{"MscV", &S::MscV, "MusicVolume"}, Held{"FXV", &S::FXV, "EffectsVolume"},
                   Held{"FOV", &S::FOV, "FieldOfView"}, Held{"Scat", &S::Scat, "Scatter"}}) {
        ClassField bound = bindClassField(h.value);
        bound.set = [plain = bound.set, h](const nlohmann::json& j) {
            plain(j);
            *h.value = heldToSetting(h.setting, *h.value);
        };
        t.classFields[h.field] = bound;
    }
    // Named pairs rather than structured bindings, which lambdas cannot capture in every compiler.
    for (const auto& constant : {std::pair{"StoneHoldForce", S::StoneHoldForce},
                                 {"WoodHoldForce", S::WoodHoldForce},
                                 {"AllHoldForce", S::AllHoldForce},
                                 {"physicsDeltaTime", S::physicsDeltaTime}}) {
        auto value = constant.second;
        t.properties[constant.first] = [value](Component*) { return nlohmann::json(value); };
    }
    t.properties["contactOffset"] = [](Component* c) {
        return nlohmann::json(static_cast<S*>(c)->contactOffset());
    };
    t.properties["currentSpeedText"] = [](Component* c) {
        Text* text = static_cast<S*>(c)->currentSpeed.get();
        return text ? nlohmann::json(text->text) : nlohmann::json();
    };
    return true;
}();

} // namespace
} // namespace destruct
