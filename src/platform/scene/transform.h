// Transform: an entity's local pose, parent and ordered children, and its world pose.
#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <vector>

namespace destruct {

class Entity;

enum class Space { Self, World };

class Transform {
  public:
    explicit Transform(Entity& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Entity& entity() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }

    /// World position, rotation and (approximate, lossy) scale.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    /// Sets world position and rotation together (one parent walk).
    void setPositionAndRotation(Vec3 p, Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    /// Local point to world point (scale, rotation, translation of every ancestor).
    Vec3 transformPoint(Vec3 p) const;
    Vec3 inverseTransformPoint(Vec3 p) const;
    /// Directions ignore scale and translation.
    Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(Vec3 d) const { return rotation().inverse() * d; }
    /// Vectors ignore translation but follow scale.
    Vec3 transformVector(Vec3 v) const;

    void translate(Vec3 delta, Space space = Space::Self);
    /// Turns by Euler angles (degrees) about own or world axes.
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void lookAt(Vec3 worldPoint, Vec3 worldUp = Vec3::up());

    Entity* parent() const { return parent_; }
    /// Moves under a new parent (null: the scene root), keeping the world pose or the local pose.
    void setParent(Entity* newParent, bool worldPositionStays = true);
    const std::vector<Entity*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Entity* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    Entity& root() const;
    bool isChildOf(const Entity& ancestor) const;

    /// Grows whenever this pose changes; with `worldStamp` a reader can tell whether it must resync.
    uint64_t stamp() const { return stamp_; }
    /// Largest stamp on the chain up to the root: changes when the world pose may have changed.
    uint64_t worldStamp() const;
    /// The newest stamp of any transform: while it stands still, no world pose anywhere has changed.
    static uint64_t newestStamp();

  private:
    friend class Entity;
    friend class Scene;
    void touch();
    void detachFromParent();

    Entity& owner_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    Entity* parent_ = nullptr;
    std::vector<Entity*> children_;
    uint64_t stamp_ = 0;
};

} // namespace destruct
