// StatBar: the frame-rate and body-count readings and their switches.
#include "ui/stat_bar.h"

#include "platform/physics/physics_world.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "settings/pref_keys.h"
#include "settings/presence_flag.h"
#include "ui/frame_rate_counter.h"

#include <cmath>

namespace destruct {

// Shows two readings, each produced by a routine that loops while its switch is on. start loads
// the stored switches and passes them through ResetFPS and ResetRB, the same path a toggle change
// takes, which shows or hides the text, stores the choice and starts the routine. A run number
// ties each routine to the switch-on that started it.
DESTRUCT_REGISTER_COMPONENT(StatBar);

namespace {

constexpr double kBodyCountPeriod = 1; // real seconds

void showParentOf(const Ref<Text>& text, bool shown) {
    Entity* parent = text ? text->transform().parent() : nullptr;
    if (parent) parent->setActive(shown);
}

} // namespace

void StatBar::visitFields(FieldVisitor& v) {
    v.field("cntRBs", cntRBs);
    v.field("cntFPS", cntFPS);
    v.field("objsT", objsT);
    v.field("fpsT", fpsT);
    v.field("objsTgl", objsTgl);
    v.field("fpsTgl", fpsTgl);
    v.field("updateInterval", updateInterval);
    v.field("frames", frames);
    v.field("fps", fps);
}

void StatBar::start() {
    // The flags are present when a reading is hidden, so with nothing stored both are shown.
    cntFPS = !hasPresenceFlag(prefkey::kFPShd);
    cntRBs = !hasPresenceFlag(prefkey::kRBhd);
    // Set without an event, because the Reset calls below already do the work and a second call
    // would restart the routine.
    if (Toggle* t = fpsTgl.get()) t->setIsOnWithoutNotify(cntFPS);
    if (Toggle* t = objsTgl.get()) t->setIsOnWithoutNotify(cntRBs);
    ResetFPS(cntFPS);
    ResetRB(cntRBs);
}

void StatBar::ResetFPS(bool stat) {
    showParentOf(fpsT, stat);
    cntFPS = stat;
    // Raised on every call, before the new routine starts. After on, off and on again the runs are
    // 1, 2 and 3: the first routine finds cntFPS true once more but 1 is not 3, so it ends.
    ++fpsRun_;
    setPresenceFlag(prefkey::kFPShd, !stat);
    if (stat) startRoutine(FrameCounter(fpsRun_));
}

void StatBar::ResetRB(bool stat) {
    showParentOf(objsT, stat);
    cntRBs = stat;
    ++bodyRun_;
    setPresenceFlag(prefkey::kRBhd, !stat);
    if (stat) startRoutine(BodyCounter(bodyRun_));
}

Routine StatBar::FrameCounter(int run) {
    while (cntFPS && run == fpsRun_) {
        // countFrame is called every frame, but the text changes only when it reports a new
        // reading. The rate is cut, not rounded: 59.9 shows as 59.
        if (countFrame(clock().realtimeSinceStartup, updateInterval, lastInterval, frames, fps))
            if (Text* t = fpsT.get()) t->text = std::to_string(long(std::trunc(fps)));
        co_await nextFrame();
    }
}

Routine StatBar::BodyCounter(int run) {
    while (cntRBs && run == bodyRun_) {
        Scene* s = scene();
        PhysicsWorld* world = s ? s->findSystem<PhysicsWorld>() : nullptr;
        if (Text* t = objsT.get()) t->text = std::to_string(world ? world->bodyCount() : 0);
        // The switch is looked at again only after this wait, so an old routine can linger for up
        // to a second, but it writes nothing more.
        co_await waitRealSeconds(kBodyCountPeriod);
    }
}

} // namespace destruct
