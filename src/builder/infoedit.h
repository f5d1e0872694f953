// Infoedit: the snap-anchor marker pair of a placed block, switched to suit the preview's turn.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

#include <vector>

namespace destruct {

/// The orientation flags that follow from which Euler axes of an object are turned.
struct OrientationFlags {
    bool upright = false;
    bool side = false;
    bool circular = false;
    bool preturn = false; ///< a block's alternative marker starts a quarter turn about its x axis
};

/// An Euler angle (degrees, 0 to 360) counts as turned when it is not a multiple of 180.
bool axisTurned(float degrees);
OrientationFlags orientationFromAxes(bool x, bool y, bool z);

/// On placed blocks. `rots` holds two children: the default marker with the usual snap anchors and the
/// alternative marker with another set, which can be turned a quarter turn about its own x axis.
class Infoedit : public Component {
    DESTRUCT_COMPONENT(Infoedit)
  public:
    std::vector<Ref<Entity>> rots;
    std::vector<bool> axrot{false, false, false};
    bool uprt = false;
    bool sdrt = false;
    bool cicrot = false;
    bool inrot = false; ///< the alternative marker is turned

    void visitFields(FieldVisitor& v) override;
    /// Reads the block's own turn and sets its flags and markers.
    void awake() override;
    /// Shows the marker of the pair that suits the editor's upright (upp) and side-turned (perp) flags.
    void Change(bool upp, bool perp);

  private:
    void turnAlternative(bool turned);
};

} // namespace destruct
