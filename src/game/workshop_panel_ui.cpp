// The level editor's workshop panel: slot switcher, rating, object counts, match rate, upload and privacy.
#include "game/workshop_panel_ui.h"

#include "builder/builder.h"
#include "game/editor_button.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "ui/widget_builder.h"

namespace destruct {

using namespace ui;

namespace {

// Builds the workshop widgets once and hands the Builder pointers to those it has to update or
// show later. Presses travel the other way: each button carries a callback that receives the
// Builder and calls one of its methods, so no workshop state is kept here. The panel, both
// dialogs, the preview camera and the opening button all start inactive, and nothing in this code
// turns them on.
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTop{0.5f, 1};

/// A caption on the left of a row and its value on the right; returns the value's text.
Text* valueRow(Scene& scene, Entity* content, const char* name, const char* caption, float y) {
    // Offsets from the top anchor are negative going down. Rows are 48 high and the callers place
    // them 50 apart, which leaves a gap of 2.
    Entity* row = widget(scene, name, content, kTop, {0, y}, {520, 48});
    label(scene, area(scene, "Caption", row, {0, 0}, {0.6f, 1}), caption, 26, TextAlignment::MiddleLeft);
    return label(scene, area(scene, "Value", row, {0.6f, 0}, {1, 1}), "-", 28, TextAlignment::MiddleRight);
}

void buildContent(Scene& scene, Entity* content, Builder& b) {
    editorAction(scene, "PrevSlot", content, kTop, {-170, -40}, {80, 60}, "<", b,
                 [](Builder& x) { x.SwitchWorkshopMap(false); });
    Entity* slot = widget(scene, "Slot", content, kTop, {0, -40}, {200, 60});
    // "1/5" is only the text shown until the Builder writes to this label through the stored
    // pointer.
    b.curWorkShopSlotT.reset(label(scene, slot, "1/5", 34));
    editorAction(scene, "NextSlot", content, kTop, {170, -40}, {80, 60}, ">", b,
                 [](Builder& x) { x.SwitchWorkshopMap(true); });
    b.ratingT.reset(valueRow(scene, content, "Rating", "Rating", -110));
    b.localPartsT.reset(valueRow(scene, content, "LocalParts", "Objects in your slot", -160));
    b.serverPartsT.reset(valueRow(scene, content, "ServerParts", "Objects on the server", -210));
    b.matchRateT.reset(valueRow(scene, content, "MatchRate", "Match rate", -260));

    Toggle* tgl = switchBox(scene, "Private", content, kTop, {0, -320}, {520, 56}, "Private", 26,
                            SwitchCaption::Centred, kQuiet);
    // The callbacks given to editorAction receive just the Builder, but this listener also needs
    // the new on/off value, so it is attached directly. It holds a Ref and tests it before the
    // call, so a toggle that outlives the Builder does nothing.
    Ref<Builder> ref(&b);
    tgl->onValueChanged.addListener(b, [ref](bool on) {
        if (ref) ref->ChangePrivateStatus(on);
    });
    b.privateMapTgl.reset(tgl);

    editorAction(scene, "Upload", content, kTop, {-135, -400}, {250, 70}, "Upload", b,
                 [](Builder& x) { x.WantUploadWorkshop(); });
    editorAction(scene, "LoadToSlot", content, kTop, {135, -400}, {250, 70}, "Load into slot", b,
                 [](Builder& x) { x.LoadMapWorkshop(true); });
    Entity* share = widget(scene, "ShareNote", content, kTop, {0, -465}, {560, 40});
    b.shareNoteT.reset(label(scene, share, "", 24));
}

/// A dialog over the panel with its text and two buttons: confirm, and one that only closes it.
Entity* dialog(Scene& scene, Entity* panel, const char* name, const char* text, const char* yes, Builder& b,
               void (*confirm)(Builder&), const char* no, void (*cancel)(Builder&)) {
    // Stretched over the whole panel, so the backdrop covers the title bar and the content alike.
    Entity* d = area(scene, name, panel, {0, 0}, {1, 1});
    image(d, kBackdrop, true);
    label(scene, widget(scene, "Text", d, kCentre, {0, 80}, {520, 200}), text, 28);
    editorAction(scene, "Yes", d, kCentre, {-135, -100}, {250, 70}, yes, b, confirm);
    editorAction(scene, "No", d, kCentre, {135, -100}, {250, 70}, no, b, cancel, kQuiet);
    // A press does not hide the dialog by itself; the callbacks passed in have to see to that.
    d->setActive(false);
    return d;
}

} // namespace

void buildWorkshopPanel(Scene& scene, Entity* root, Builder& b) {
    Entity* panel = widget(scene, "WorkshopPanel", root, {1, 0.5f}, {-540, 0}, {600, 560});
    image(panel, kPanel, true);
    // The first child is the title bar; the second is the content that the agreement keeps hidden.
    Entity* bar = widget(scene, "Title", panel, kTop, {0, -30}, {600, 60});
    label(scene, bar, "Workshop", 30);
    editorAction(
        scene, "Close", bar, {1, 0.5f}, {-35, 0}, {60, 50}, "X", b, [](Builder& x) { x.CloseWorkshop(); },
        kQuiet);
    // 0.89 of the panel's 560 is about 498, which leaves about 62 at the top for the 60-high title
    // bar. Create this straight after the bar and before the dialogs, or it is no longer the
    // second child.
    Entity* content = area(scene, "Content", panel, {0, 0}, {1, 0.89f});
    buildContent(scene, content, b);
    b.workshopAgreement = dialog(
        scene, panel, "Agreement",
        "Maps you upload can be played by everyone. Upload only your own work and nothing offensive.",
        "Accept", b, [](Builder& x) { x.AcceptZBA(); }, "Decline", [](Builder& x) { x.DeclineZBA(); });
    // Parented to the dialog just stored in workshopAgreement, so that assignment must come first.
    // The button shows and hides with the dialog.
    editorAction(
        scene, "ReadAgreement", b.workshopAgreement.get(), kCentre, {0, -190}, {520, 56}, "Read in full", b,
        [](Builder& x) { x.EULAview(); }, kQuiet);
    b.matchRateWorning = dialog(
        scene, panel, "MatchRateWarning",
        "This slot holds a rated map that differs from yours. Replace it and lose its rating?", "Replace", b,
        [](Builder& x) {
            // These callbacks are plain function pointers and cannot capture the dialog, so they
            // reach it through the Builder.
            if (x.matchRateWorning) x.matchRateWorning->setActive(false);
            x.UploadMapWorkshop(true); // the slot's votes go with the map they rated
        },
        "Keep",
        [](Builder& x) {
            if (x.matchRateWorning) x.matchRateWorning->setActive(false);
        });
    // Created outside the panel, so hiding the panel does not switch the rig off; only the camera
    // under it starts inactive.
    Entity* rig = scene.createEntity("WorkshopCameraRig");
    b.previewCamera = scene.createEntity("WorkshopPreviewCamera", rig);
    b.previewCamera->setActive(false);
    b.workshopPanel = panel;
    panel->setActive(false);

    // Hangs under root instead of the panel, because it must be reachable while the panel is
    // hidden.
    Button* open = editorAction(
        scene, "WorkshopButton", root, {1, 1}, {-130, -240}, {220, 70}, "Workshop", b,
        [](Builder& x) { x.Workshop(); }, kBuild);
    b.workshopButton = &open->entity();
    b.workshopButton->setActive(false);
}

} // namespace destruct
