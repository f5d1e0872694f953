// LandingMarker: the HUD mark, while aiming, where a shot that cannot reach the crosshair's point will come
// down.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

#include <optional>
#include <vector>

namespace destruct {

class Camera;
class SLite;

/// Every frame it foretells the armed weapon's shot from the launcher along the current aim, at the
/// weapon's expected speed (the launcher draws each shot's within 10 % of it). The mark shows where the shot
/// comes down when that speed cannot reach the point under the crosshair, or when the crosshair rests on
/// open sky and the shot comes down within 150 m; it is hidden otherwise, while the launcher
/// is put away (the map viewer) and while one of `covers` is open. A forecast is made again when the aim, the
/// weapon or gravity changes, and a few times a second while they hold, for the scene moving meanwhile.
class LandingMarker : public Component {
    DESTRUCT_COMPONENT(LandingMarker)
  public:
    /// The marker of the running scene; the first one activated registers.
    static inline Ref<LandingMarker> LM;
    Ref<Entity> dot; ///< the HUD widget drawn over the landing point
    Ref<Camera> cam; ///< the camera the point is projected through
    std::vector<Ref<Entity>>
        covers;         ///< screens over play (the menus, the viewer): nothing is marked under them
    Vec3 position{};    ///< where the shot aimed now lands, while `shown`
    bool shown = false; ///< the shot aimed now does not go where the crosshair points

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void onDestroy() override;
    /// Foretells the shot for this frame's aim and keeps the dot over `position`, hidden when not shown
    /// or behind the camera. After the look has turned, so the mark follows the crosshair without a lag.
    void lateUpdate() override;

  private:
    /// What a forecast depends on besides the scene: where the launcher and the eye stand and look, what it
    /// fires and how, and gravity.
    struct Aim {
        Vec3 muzzle, muzzleForward, eye, eyeForward, gravity;
        const void* shot = nullptr;
        int mode = -1;
        bool operator==(const Aim&) const = default;
    };
    Aim aimOf(SLite& gun) const;
    bool covered() const;
    /// Where the armed weapon's shot aimed now comes down, when that is not the crosshair's point.
    std::optional<Vec3> forecast(SLite& gun) const;
    void placeDot();

    Aim last_;
    double foretoldAt_ = -1; ///< real seconds of the last forecast; -1: none stands
};

} // namespace destruct
