// The graphics page and the custom quality level's panel.
#include "platform/render/quality_settings.h"
#include "platform/scene/entity.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "ui/menu_pages.h"
#include "ui/widget_builder.h"

namespace destruct::ui {

namespace {

// Shared by the page and the custom panel, so their rows have the same width.
constexpr float kColumnWidth = 640;
constexpr float kTop = -40;
constexpr float kMostUploadMs = 16;
constexpr float kFarthestShadows = 200;

// Adds a toggle bound to a menu method; the returned reference goes into the menu field that
// belongs to that method.
Ref<Toggle> displaySwitch(Column& c, const char* name, const char* caption, PauseMenu& m,
                          void (PauseMenu::*handler)(bool)) {
    Toggle* t = c.toggle(name, caption);
    bind(t->onValueChanged, m, handler);
    return Ref<Toggle>(t);
}

// Both the page and the panel offer the quality level, each through its own handler. The handler
// takes no argument, so the choice has to be read from the dropdown that the caller stores in the
// menu.
Dropdown* levelChoice(Column& c, const char* name, PauseMenu& m, void (PauseMenu::*handler)()) {
    Dropdown* d = c.dropdown(name, "Quality", QualitySettings::names());
    // Shows the active level quietly and before binding, so that building the page doesn't count
    // as the player choosing a level.
    d->setValueWithoutNotify(QualitySettings::qualityLevel());
    bind(d->onValueChanged, m, handler);
    return d;
}

} // namespace

Entity* buildGraphicsPage(Scene& scene, Entity* content, PauseMenu& menu) {
    Entity* page = area(scene, "Graphics", content, {0, 0}, {1, 1});
    Column c{scene, page, 0, kTop, kColumnWidth};
    c.heading("Graphics");
    menu.drpdnQS.reset(levelChoice(c, "QualityLevel", menu, &PauseMenu::Quality));
    menu.AOTgl =
        displaySwitch(c, "AmbientOcclusion", "Ambient occlusion", menu, &PauseMenu::AmbientOcclusion);
    menu.vignetteTgl = displaySwitch(c, "Vignette", "Vignette", menu, &PauseMenu::Vignette);
    menu.blurTgl = displaySwitch(c, "Blur", "Blur", menu, &PauseMenu::Blur);
    menu.hightFPSTgl =
        displaySwitch(c, "FrameRateCap", "Cap at 60 frames a second", menu, &PauseMenu::HightFPS);
    // The note takes the height of two rows to leave room for its wrapped text.
    label(scene, c.row("Note", kRow * 2),
          "Choose Custom to set anti-aliasing, textures and shadows one by one. Without the cap the game "
          "runs at the display's refresh rate.",
          22, TextAlignment::UpperLeft);
    return page;
}

// Fills the same content area as the graphics page, so the two would overlap if shown together.
// Its level dropdown is kept apart in drpdnQS2.
Entity* buildCustomPanel(Scene& scene, Entity* content, PauseMenu& menu) {
    Entity* panel = area(scene, "CustomGraphics", content, {0, 0}, {1, 1});
    Column c{scene, panel, 0, kTop, kColumnWidth};
    c.heading("Custom graphics");
    menu.drpdnQS2.reset(levelChoice(c, "QualityLevel", menu, &PauseMenu::Quality2));
    // The entries follow the option table in graphics_options: position 2 is "4x" and stands for 4
    // samples. Both lists must change together.
    Dropdown* aa = c.dropdown("AntiAliasing", "Anti-aliasing", {"Off", "2x", "4x", "8x"});
    bind(aa->onValueChanged, menu, &PauseMenu::AA);
    menu.drpdnAA.reset(aa);
    // Listed from coarse to fine, the reverse of the halvings: "Full" is option 3 with 0 halvings,
    // "Eighth" option 0 with 3.
    Dropdown* tq = c.dropdown("Textures", "Textures", {"Eighth", "Quarter", "Half", "Full"});
    bind(tq->onValueChanged, menu, &PauseMenu::TQ);
    menu.drpdnTQ.reset(tq);
    // One entry for each of the kShadowOptions; "Off" has to stay first, as option 0 is the one
    // that disables shadows.
    Dropdown* sq = c.dropdown("Shadows", "Shadows",
                              {"Off", "Hard, low", "Hard, medium", "Soft, high", "Soft, very high"});
    bind(sq->onValueChanged, menu, &PauseMenu::ShadQual);
    menu.drpdnSQ.reset(sq);
    // Whole milliseconds from 1 to 16, so 0 can't be chosen. The menu field holds a slider despite
    // its name.
    Slider* uts = c.slider("UploadTime", "Texture upload, ms", 1, kMostUploadMs, true, 0);
    bind(uts->onValueChanged, menu, &PauseMenu::UTS);
    menu.drpdnUTS.reset(uts);
    Slider* sd = c.slider("ShadowDistance", "Shadow distance, m", 10, kFarthestShadows, true, 0);
    bind(sd->onValueChanged, menu, &PauseMenu::ShadDist);
    menu.drpdnSD.reset(sd);
    return panel;
}

} // namespace destruct::ui
