// Canvas: the root of a widget tree, laid out in reference units scaled to the screen.
#pragma once

#include "platform/core/vec2.h"
#include "platform/scene/component.h"

namespace destruct {

/// Widgets under a canvas lay out in canvas units: a 1920x1080 reference scaled to the screen, origin at
/// the bottom left, y up. Screen positions are pixels with the same origin.
class Canvas : public Component {
    DESTRUCT_COMPONENT(Canvas)
  public:
    float referenceWidth = 1920;
    float referenceHeight = 1080;
    /// 0 scales with the screen width, 1 with its height, between blends the two (logarithmically).
    float matchWidthOrHeight = 0.5f;
    /// Canvases with a higher order are drawn over (and hit before) lower ones.
    int sortingOrder = 0;

    void visitFields(FieldVisitor& v) override;
    void awake() override;

    /// Screen pixels per canvas unit for the current screen size.
    float scaleFactor() const;
    /// The canvas size in canvas units for the current screen size.
    Vec2 size() const;
    Vec2 screenToCanvas(Vec2 screen) const { return screen / scaleFactor(); }
    Vec2 canvasToScreen(Vec2 point) const { return point * scaleFactor(); }
};

} // namespace destruct
