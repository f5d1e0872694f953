// MapPreviewCamera: the map viewer's camera, circling the preview while the player's camera rests.
#pragma once

#include "platform/render/camera.h"
#include "platform/scene/component.h"

namespace destruct {

/// On the preview camera entity: while it is active the player's camera is switched off and this one
/// circles `centre` at `distance` and `height`, looking at it; on hiding the player's camera comes back.
class MapPreviewCamera : public Component {
    DESTRUCT_COMPONENT(MapPreviewCamera)
  public:
    Ref<Camera> playerCamera;    ///< the camera drawn in play
    Vec3 centre{0, 16, 0};       ///< point looked at, m
    float distance = 34;         ///< horizontal distance from the centre, m
    float height = 12;           ///< height above the centre, m
    float degreesPerSecond = 10; ///< turning speed in real time, so a stopped clock still turns it
    float angle = 200;           ///< current bearing around the centre, degrees
    /// When set, the circle is fitted to the map flow's `cmap` whenever its pieces change: from every
    /// bearing the map lies within the middle `fill` of the view's width and between the shares `low`
    /// and `high` of its height (0 the bottom), above the viewer's name and buttons along the bottom.
    bool frameMap = false;
    float fill = 0.8f;
    float low = 0.36f;
    float high = 0.89f;
    float lift = 0.13f;   ///< share of the view's height the camera looks below the map's centre
    float elevation = 22; ///< degrees the camera looks down at the map

    void visitFields(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

  private:
    void place();
    void frame();
    Vec3 target_{0, 16, 0};
    int framedId_ = -1;
    std::size_t framedPieces_ = 0;
};

} // namespace destruct
