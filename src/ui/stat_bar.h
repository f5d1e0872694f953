// StatBar: the HUD's statistics, the frame rate and the number of rigid bodies, each with its switch.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

class Text;
class Toggle;

/// Each reading is a timed routine that runs while its switch is on; the parents of the two texts are
/// shown or hidden with them.
class StatBar : public Component {
    DESTRUCT_COMPONENT(StatBar)
  public:
    bool cntRBs = true, cntFPS = true; ///< counting on
    Ref<Text> objsT, fpsT;
    Ref<Toggle> objsTgl, fpsTgl;
    float updateInterval = 0.5f; ///< real seconds between frame-rate readings
    double lastInterval = 0; ///< real time of the last reading; 0 at first, so the first averages from start
    int frames = 0;
    float fps = 0;

    void visitFields(FieldVisitor& v) override;
    /// Reads "FPShd" and "RBhd", sets both switches and starts what is on.
    void start() override;
    /// Frame-rate display on or off; persisted as "FPShd" (present when off).
    void ResetFPS(bool stat);
    /// Body count on or off; persisted as "RBhd" (present when off).
    void ResetRB(bool stat);

    /// Every frame while the frame rate is counted; ends at its first step after counting stops.
    Routine FrameCounter(int run);
    /// Counts the bodies every real second while they are counted.
    Routine BodyCounter(int run);

  private:
    // Turning a counter off and on again starts a new one at once; the old one sees a newer run and ends.
    int fpsRun_ = 0, bodyRun_ = 0;
};

} // namespace destruct
