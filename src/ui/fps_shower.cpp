// FPSshower: counts frames over real time and shows "FPS:" with the whole number.
#include "ui/fps_shower.h"

#include "platform/core/time.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/ui/text.h"
#include "settings/pref_keys.h"
#include "settings/presence_flag.h"
#include "ui/frame_rate_counter.h"

#include <cmath>

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(FPSshower);

void FPSshower::visitFields(FieldVisitor& v) {
    v.field("updateInterval", updateInterval);
    v.field("frames", frames);
    v.field("fps", fps);
    v.field("fpsT", fpsT);
}

// Both values restart together; frames counted against a different start time would give a false
// rate.
void FPSshower::restartCount() {
    frames = 0;
    lastInterval = clock().realtimeSinceStartup;
}

// Time spent disabled must not count towards the next reading.
void FPSshower::onEnable() {
    restartCount();
}

void FPSshower::start() {
    restartCount();
    // The flag marks the counter as hidden, so its absence leaves it showing.
    if (hasPresenceFlag(prefkey::kFPShd)) ResetMe(false);
}

void FPSshower::update() {
    // The text changes only when countFrame reports a new reading. The fraction is cut, not
    // rounded: 59.9 shows as "FPS:59".
    if (countFrame(clock().realtimeSinceStartup, updateInterval, lastInterval, frames, fps))
        if (Text* t = fpsT.get()) t->text = "FPS:" + std::to_string(long(std::trunc(fps)));
}

void FPSshower::ResetMe(bool stat) {
    if (Text* t = fpsT.get()) t->entity().setActive(stat);
    setEnabled(stat);
    // Stored inverted: hiding sets the flag, showing clears it, which is what start() reads.
    setPresenceFlag(prefkey::kFPShd, !stat);
}

} // namespace destruct
