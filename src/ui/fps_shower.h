// FPSshower: a frame-rate text, "FPS:" and the whole number, updated while the component is enabled.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

class Text;

class FPSshower : public Component {
    DESTRUCT_COMPONENT(FPSshower)
  public:
    float updateInterval = 0.5f; ///< real seconds between readings
    double lastInterval = 0;     ///< real time of the last reading
    int frames = 0;
    float fps = 0;
    Ref<Text> fpsT;

    void visitFields(FieldVisitor& v) override;
    void onEnable() override;
    /// Restarts counting and hides the display when "FPShd" is stored.
    void start() override;
    void update() override;
    /// Shows (and counts) or hides the display; persisted as "FPShd" (present when off).
    void ResetMe(bool stat);

  private:
    void restartCount();
};

} // namespace destruct
