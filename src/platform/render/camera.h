// Camera: the view the renderer draws from (the entity's pose, field of view and clip planes).
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace destruct {

class Scene;

class Camera : public Component {
    DESTRUCT_COMPONENT(Camera)
  public:
    float fieldOfView = 60; ///< vertical, degrees
    float nearClip = 0.1f;  ///< metres
    float farClip = 1000;   ///< metres
    /// Width over height of the view; the renderer sets it from the window every frame.
    float aspect = 16.0f / 9.0f;

    void visitFields(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;

    /// The camera drawn: the first enabled one tagged "MainCamera", else the first enabled one; or null.
    static Camera* main(Scene& scene);

    /// World direction (unit) through a viewport point: x, y in 0..1 from the bottom left.
    Vec3 viewportPointToDirection(float x, float y) const;
    /// Viewport point (x, y in 0..1 from the bottom left; z = metres in front) of a world point.
    Vec3 worldToViewportPoint(Vec3 world) const;
};

} // namespace destruct
