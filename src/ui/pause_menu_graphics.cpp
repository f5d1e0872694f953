// PauseMenu's graphics page: quality levels, the custom level's panel, screen effects and the frame-rate cap.
#include "controls/widget_helpers.h"
#include "platform/render/quality_settings.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/slider.h"
#include "settings/pref_keys.h"
#include "settings/presence_flag.h"
#include "ui/graphics_options.h"
#include "ui/pause_menu.h"

#include <cmath>

namespace destruct {

namespace {

// Two dropdowns pick the quality level, and the page swaps between graph for the ready levels and
// Prosettings for the custom one. Choosing custom runs ProSetChange, which copies the active level
// into the custom slot, activates that slot and then sets the panel's controls. AA, TQ, ShadQual,
// UTS and ShadDist write back to QualitySettings::current(), so the right level has to be active
// before they run. The screen effects and the frame-rate cap stand apart from the levels and are
// kept as presence flags.
constexpr int kCustom = QualitySettings::kCustomLevel;
constexpr int kCappedFrameRate = 60;

// Without the dropdown the active level stands in, so callers still branch on a real level.
int shown(const Ref<Dropdown>& d) {
    return d ? d->value() : QualitySettings::qualityLevel();
}

void switchLevel(int level) {
    if (QualitySettings::qualityLevel() != level) QualitySettings::setQualityLevel(level);
}

/// A slider's value as the whole number the level keeps.
int wholeValue(const Ref<Slider>& s) {
    // A missing slider and a value that is not finite both give 0, because converting NaN or
    // infinity to int is undefined. 149.8 becomes 149.
    float v = s ? s->value() : 0;
    return std::isfinite(v) ? int(std::trunc(v)) : 0;
}

} // namespace

void PauseMenu::Quality() {
    int chosen = shown(drpdnQS);
    if (chosen == kCustom) {
        if (Dropdown* d = drpdnQS.get()) d->Hide();
        if (Dropdown* d = drpdnQS2.get()) d->setValueWithoutNotify(kCustom);
        setShown(Prosettings, true);
        setShown(graph, false);
        // This has to come before switchLevel: ProSetChange copies from the active level, and
        // switching first would make it copy the custom level onto itself.
        ProSetChange();
    } else {
        setShown(graph, true);
        setShown(Prosettings, false);
    }
    switchLevel(chosen);
}

void PauseMenu::Quality2() {
    int chosen = shown(drpdnQS2);
    if (chosen == kCustom) {
        ProSetChange();
    } else {
        if (Dropdown* d = drpdnQS2.get()) d->Hide();
        // Set without an event, so that moving the other dropdown does not start Quality as well.
        if (Dropdown* d = drpdnQS.get()) d->setValueWithoutNotify(chosen);
        setShown(graph, true);
        setShown(Prosettings, false);
    }
    switchLevel(chosen);
}

void PauseMenu::GraphicSettings() {
    setShown(game, false);
    setShown(help, false);
    if (Entity* page = graph.get()) page->setActive(!page->activeSelf());
    if (shown(drpdnQS) != kCustom) {
        setShown(Prosettings, false);
        return;
    }
    if (Dropdown* d = drpdnQS2.get()) d->setValueWithoutNotify(kCustom);
    setShown(Prosettings, true);
    ProSetChange();
    // With the custom level active this overrides the toggle above: graph ends hidden whatever it
    // was before.
    setShown(graph, false);
}

void PauseMenu::ProSetChange() {
    // Custom starts as a copy of the level that was active, so entering it never changes the picture.
    QualityLevel from = QualitySettings::current();
    QualityLevel& custom = QualitySettings::level(kCustom);
    // The assignment below replaces the whole level, name included, so the custom level's own name
    // is set aside and put back.
    std::string name = custom.name;
    custom = from;
    custom.name = name;
    // Must precede the control updates. Their handlers write to the active level, which would
    // otherwise still be the one being copied.
    QualitySettings::setQualityLevel(kCustom);
    // Each control's change event gives the custom level its value once more, through the handlers.
    if (Dropdown* d = drpdnSQ.get()) d->setValue(graphics::shadowOption(from));
    if (Dropdown* d = drpdnTQ.get()) d->setValue(graphics::textureOption(from.masterTextureLimit));
    if (Slider* s = drpdnUTS.get()) s->setValue(float(from.asyncUploadTimeSlice));
    // ShadDist also cuts to a whole number, so slider and level agree: 70.5 is 70 in both.
    if (Slider* s = drpdnSD.get()) s->setValue(std::trunc(from.shadowDistance));
    if (Dropdown* d = drpdnAA.get()) d->setValue(graphics::aaOption(from.antiAliasing));
}

void PauseMenu::AA() {
    if (drpdnAA) QualitySettings::current().antiAliasing = graphics::aaSamples(drpdnAA->value());
}

void PauseMenu::TQ() {
    if (drpdnTQ) QualitySettings::current().masterTextureLimit = graphics::textureHalvings(drpdnTQ->value());
}

void PauseMenu::ShadQual() {
    if (drpdnSQ) graphics::applyShadowOption(QualitySettings::current(), drpdnSQ->value());
}

void PauseMenu::UTS() {
    if (drpdnUTS) QualitySettings::current().asyncUploadTimeSlice = wholeValue(drpdnUTS);
}

void PauseMenu::ShadDist() {
    if (drpdnSD) QualitySettings::current().shadowDistance = float(wholeValue(drpdnSD));
}

void PauseMenu::AmbientOcclusion(bool stat) {
    setShown(ambientOcclusion, stat);
    setPresenceFlag(prefkey::kAO, stat);
}

void PauseMenu::Vignette(bool stat) {
    setShown(vignette, stat);
    // Stored the other way round from kAO and kBlur: the flag is present when the vignette is off.
    setPresenceFlag(prefkey::kNoVignette, !stat);
}

void PauseMenu::Blur(bool stat) {
    setShown(blurEffect, stat);
    setPresenceFlag(prefkey::kBlur, stat);
}

void PauseMenu::HightFPS(bool stat) {
    setPresenceFlag(prefkey::kHightFPS, stat);
    QualitySettings::setTargetFrameRate(stat ? kCappedFrameRate : QualitySettings::displayRefreshRate());
}

} // namespace destruct
