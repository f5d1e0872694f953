// Component: a behaviour attached to an entity, driven by the scene's lifecycle and physics events.
#pragma once

#include "platform/scene/field.h"
#include "platform/scene/routine.h"

#include <type_traits>
#include <typeinfo>
#include <vector>

namespace destruct {

class Entity;
class Transform;
class Scene;
struct Clock;
struct Collision;
class Collider;

/// The per-frame steps a component type has its own code for; the scene walks only those.
enum FrameHook : unsigned {
    kFixedUpdateHook = 1,
    kUpdateHook = 2,
    kLateUpdateHook = 4,
    kAllFrameHooks = kFixedUpdateHook | kUpdateHook | kLateUpdateHook,
};

/// Declares a component's registered name and its per-frame steps; put it first in the class body.
#define DESTRUCT_COMPONENT(Type)                                                                             \
  public:                                                                                                    \
    static constexpr const char* kTypeName = #Type;                                                          \
    const char* typeName() const override {                                                                  \
        return kTypeName;                                                                                    \
    }                                                                                                        \
    unsigned frameHooks() const override {                                                                   \
        return ::destruct::detail::frameHooksOf(typeid(*this) == typeid(Type), &Type::fixedUpdate,           \
                                                &Type::update, &Type::lateUpdate);                           \
    }

class Component : public Object {
  public:
    ~Component() override;

    virtual const char* typeName() const = 0;
    /// Which of fixedUpdate, update and lateUpdate this type overrides (FrameHook bits); read once, when
    /// the component starts. DESTRUCT_COMPONENT works it out; without it every step counts as overridden.
    virtual unsigned frameHooks() const { return kAllFrameHooks; }
    /// Declares the designer fields; see field.h.
    virtual void visitFields(FieldVisitor&) {}

    Entity& entity() const { return *entity_; }
    Transform& transform() const;
    /// The scene the entity lives in; null on a template prototype.
    Scene* scene() const;
    const Clock& clock() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled and its entity active in the scene.
    bool isActiveAndEnabled() const;
    bool awakened() const { return awakened_; }
    bool started() const { return started_; }
    /// Removal was requested; the component still works until the end of the frame.
    bool destroying() const { return destroying_; }

    /// Starts a timed routine owned by this component; it runs at once up to its first wait.
    RoutineHandle startRoutine(Routine routine);
    /// Ends every routine of this component where it stands.
    void stopAllRoutines();
    void stopRoutine(const RoutineHandle& handle);

    // Lifecycle hooks (see docs/architecture.md for their order).
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Physics hooks; references are valid during the call only.
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    /// A joint on this entity broke with `force` newtons (or the torque that broke it, in N m).
    virtual void onJointBreak(float) {}

  private:
    friend class Entity;
    friend class Scene;
    Entity* entity_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;
    bool destroying_ = false;
};

namespace detail {

/// A step's member pointer names Component only when no class down to the component's own type
/// overrides it. A subclass that does not declare itself may override more: then every step counts.
template <class F, class U, class L>
constexpr unsigned frameHooksOf(bool ownType, void (F::*)(), void (U::*)(), void (L::*)()) {
    if (!ownType) return kAllFrameHooks;
    return (std::is_same_v<F, Component> ? 0u : unsigned(kFixedUpdateHook)) |
           (std::is_same_v<U, Component> ? 0u : unsigned(kUpdateHook)) |
           (std::is_same_v<L, Component> ? 0u : unsigned(kLateUpdateHook));
}

} // namespace detail
} // namespace destruct
