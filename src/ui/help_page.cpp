// The help page: how to aim, fire, move and use the menu.
#include "platform/scene/entity.h"
#include "ui/menu_pages.h"
#include "ui/widget_builder.h"

namespace destruct::ui {

namespace {

// Each pair is a title and its text, and a new topic needs only a new pair. Adjacent literals are
// joined without a space, so a continued line has to carry its own. These are also the English
// texts that the translation check collects, so rewording one changes what has to be translated.
constexpr const char* kTopics[][2] = {
    {"Look",
     "Drag anywhere on the open screen, or hold the right stick. The arrow keys and W A S D move you."},
    {"Fire", "Tap the fire button to launch the armed weapon where the cross-hair points. With charges, the "
             "place button sets them on what you aim at and fire sets them all off."},
    {"Weapons",
     "Open the weapon menu to pick rockets, charges, drops, the earthquake, the tornado or your own "
     "custom charge."},
    {"Maps", "Open Maps to page through the map packs and play another one, or go back to the one you left."},
    {"Time",
     "Time runs in slow motion. Change the game speed here, or put the speed slider on the screen; the "
     "pause switch freezes time while you look around."},
    {"Debris", "Debris detail and the debris limit decide how finely blocks break and how many pieces stay. "
               "Lower them if the game slows down."},
    {"Menu", "Escape opens and closes this menu."},
};

} // namespace

// Takes no menu, as nothing here can be pressed.
Entity* buildHelpPage(Scene& scene, Entity* content) {
    Entity* page = area(scene, "Help", content, {0, 0}, {1, 1});
    Column c{scene, page, 0, -40, 1300};
    c.heading("How to play");
    // The title also names the row's entity. The title takes the left 16 percent and the text
    // starts at 17, leaving a narrow gap.
    for (auto& topic : kTopics) {
        Entity* row = c.row(topic[0], kRow * 1.7f);
        Entity* title = area(scene, "Title", row, {0, 0}, {0.16f, 1});
        boldLabel(scene, title, topic[0], 28, TextAlignment::UpperLeft);
        label(scene, area(scene, "Text", row, {0.17f, 0}, {1, 1}), topic[1], 26, TextAlignment::UpperLeft);
    }
    return page;
}

} // namespace destruct::ui
