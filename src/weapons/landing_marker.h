// LandingMarker: the HUD mark where a shot that cannot reach the crosshair's point will come down.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace destruct {

class Camera;

class LandingMarker : public Component {
    DESTRUCT_COMPONENT(LandingMarker)
  public:
    /// The marker of the running scene; the first one activated registers.
    static inline Ref<LandingMarker> LM;
    Ref<Entity> dot;    ///< the HUD widget drawn over the landing point
    Ref<Camera> cam;    ///< the camera the point is projected through
    Vec3 position{};    ///< where the last out-of-reach shot lands
    bool shown = false; ///< the last shot could not reach the aimed point

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void onDestroy() override;
    /// Keeps the dot over `position`, hidden when not shown or behind the camera.
    void lateUpdate() override;

    /// A shot could not reach its aim and lands at `at`.
    void showAt(Vec3 at);
    /// A shot reaches its aim: no marker.
    void hide();
};

} // namespace destruct
