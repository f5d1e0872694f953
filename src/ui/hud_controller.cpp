// HUDController: pause switch, speed slider, item switches and hide-all with its faded images.
#include "ui/hud_controller.h"

#include "controls/touch_layout.h"
#include "controls/widget_helpers.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "settings/pref_keys.h"
#include "settings/presence_flag.h"
#include "settings/scenesettings.h"
#include "settings/time_hold.h"
#include "ui/pause_menu.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(HUDController);

namespace {

constexpr float kFadedShare = 0.1f;

// The toggle is set without notifying, so showing a stored choice doesn't run the toggle's
// listeners as a press would.
void showItem(const Ref<Entity>& item, const Ref<Toggle>& toggle, bool shown) {
    setShown(item, shown);
    if (Toggle* t = toggle.get()) t->setIsOnWithoutNotify(shown);
}

} // namespace

// allHidden_ and barsWanted_ aren't visited: they only describe a hide-all in progress.
void HUDController::visitFields(FieldVisitor& v) {
    v.field("hudhide", hudhide);
    v.field("hudGS", hudGS);
    v.field("crosshair", crosshair);
    v.field("restartBut", restartBut);
    v.field("gamspeedTgl", gamspeedTgl);
    v.field("crosshairTgl", crosshairTgl);
    v.field("restartButTgl", restartButTgl);
    v.field("hudimg", hudimg);
    v.field("imgA", imgA);
    v.field("paused", paused);
    v.field("barhide", barhide);
}

void HUDController::awake() {
    // Two ways to the same object: HUD for code that knows this class, and the link for map code
    // that sees only MapFlowHud.
    HUD.reset(this);
    MapFlowHud::link.set(*this, *this);
    // The pause switch holds time like a menu: nothing that closes or resumes may start it behind it.
    TimeHold::add(*this, [this] { return paused; });
    // Rebuilt from the images, replacing any visited values. An empty reference still gets an
    // entry, which keeps imgA parallel to hudimg.
    imgA.clear();
    for (const Ref<Image>& img : hudimg)
        imgA.push_back(img ? img->color.a : 1.0f);
}

// The keys differ in sense: with nothing stored, the speed slider and restart button are hidden
// but the crosshair is shown.
void HUDController::start() {
    showItem(hudGS, gamspeedTgl, hasPresenceFlag(prefkey::kHUDgs));
    showItem(crosshair, crosshairTgl, !hasPresenceFlag(prefkey::kNoCrosshair));
    showItem(restartBut, restartButTgl, hasPresenceFlag(prefkey::kRestartButton));
}

// Prefers the slider on screen, then the speed chosen in the pause menu, then the default, so a
// resume has a speed even without either.
float HUDController::sliderSpeed() const {
    if (Slider* s = hudGS ? hudGS->getInChildren<Slider>(true) : nullptr) return s->value();
    if (MapFlowPauseMenu* pm = MapFlowPauseMenu::link.get()) return pm->chosenGameSpeed();
    return MapFlowPauseMenu::kDefaultGameSpeed;
}

void HUDController::PauseTime(bool pause) {
    // Recorded before the settings are looked up, so isPaused and the time hold report the pause
    // even when there are no settings to apply it to.
    paused = pause;
    scenesettings* ss = scenesettings::SS.get();
    if (!ss) return;
    ss->SetSpeed(pause ? 0 : sliderSpeed());
}

void HUDController::unPause() {
    PauseTime(paused);
}

void HUDController::SetGameSpeed(float spd) {
    if (paused) return;
    if (scenesettings* ss = scenesettings::SS.get()) ss->SetSpeed(spd);
    if (PauseMenu* pm = PauseMenu::PM.get()) pm->gams = spd;
}

void HUDController::HUDSpeed(bool stat) {
    setShown(hudGS, stat);
    setPresenceFlag(prefkey::kHUDgs, stat);
}

// Stored inverted: the key is present when the crosshair is off.
void HUDController::Crosshair(bool stat) {
    setShown(crosshair, stat);
    setPresenceFlag(prefkey::kNoCrosshair, !stat);
}

void HUDController::RestrartButton(bool stat) {
    setShown(restartBut, stat);
    setPresenceFlag(prefkey::kRestartButton, stat);
}

void HUDController::hideBars() {
    // The touch layout keeps its bars: the sticks alone would be no way to play.
    if (TouchLayout* layout = TouchLayout::TL.get(); !allHidden_ || (layout && layout->shown)) return;
    barsWanted_.resize(barhide.size(), false);
    // Marks are only ever set here, never cleared. A bar hidden on an earlier pass is inactive
    // now, and clearing its mark would lose the fact that it was wanted.
    for (size_t i = 0; i < barhide.size(); ++i)
        if (Entity* e = barhide[i].get(); e && e->activeSelf()) {
            barsWanted_[i] = true;
            e->setActive(false);
        }
}

// Runs after the frame's updates, so a bar that one of them showed is hidden again in the same
// frame.
void HUDController::lateUpdate() {
    hideBars();
}

void HUDController::HUDstat(bool stat) {
    for (const Ref<Entity>& e : hudhide)
        setShown(e, stat);
    // Marks start afresh only when going from shown to hidden. On a repeated hide the bars are
    // already off, and a reset would forget which to bring back.
    if (!stat && !allHidden_) barsWanted_.assign(barhide.size(), false);
    // Has to precede hideBars, which tests it: a hide then acts at once, and a show makes the call
    // return early.
    allHidden_ = !stat;
    hideBars();
    if (stat) {
        for (size_t i = 0; i < barhide.size() && i < barsWanted_.size(); ++i)
            if (barsWanted_[i]) setShown(barhide[i], true);
        barsWanted_.clear();
    }
    imgA.resize(hudimg.size(), 1.0f);
    for (size_t i = 0; i < hudimg.size(); ++i) {
        Image* img = hudimg[i].get();
        if (!img) continue;
        if (stat) {
            img->color.a = imgA[i];
        } else {
            // A second hide in a row keeps the faded value: showing then gives back a tenth of the first.
            imgA[i] = img->color.a;
            img->color.a = kFadedShare * imgA[i];
        }
    }
    if (!stat) return;
    // The stored choices have the last word over whatever the hudhide loop has just switched on.
    setShown(hudGS, hasPresenceFlag(prefkey::kHUDgs));
    setShown(restartBut, hasPresenceFlag(prefkey::kRestartButton));
    // Showing everything must not bring back a crosshair the player switched off.
    setShown(crosshair, !hasPresenceFlag(prefkey::kNoCrosshair));
}

void HUDController::ResertBuilderUI() {
    setShown(restartBut, hasPresenceFlag(prefkey::kRestartButton));
}

} // namespace destruct
