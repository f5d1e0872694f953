// The pause menu's pages, built as widgets under the menu's content area and bound to its handlers.
#pragma once

#include "platform/ui/ui_event.h"
#include "ui/pause_menu.h"

namespace destruct {

class Scene;

namespace ui {

/// Game settings: the game switches, the HUD and statistics switches, stick mode, explosion effects,
/// gravity and debris buttons, and every value slider. Sets the menu's references to them.
Entity* buildGamePage(Scene& scene, Entity* content, PauseMenu& menu);
/// Graphics: the quality drop-down and the four display switches.
Entity* buildGraphicsPage(Scene& scene, Entity* content, PauseMenu& menu);
/// The custom quality level's panel: its own level drop-down, the three option drop-downs, two sliders.
Entity* buildCustomPanel(Scene& scene, Entity* content, PauseMenu& menu);
/// How to play.
Entity* buildHelpPage(Scene& scene, Entity* content);

/// Binds a widget event to a handler of the menu; the binding ends with the menu.
template <class A> void bind(UiEvent<A>& event, PauseMenu& menu, void (PauseMenu::*handler)(A)) {
    Ref<PauseMenu> pm(&menu);
    event.addListener(menu, [pm, handler](A a) {
        if (PauseMenu* m = pm.get()) (m->*handler)(a);
    });
}
/// Binds an event to a handler that reads its control itself.
template <class... A> void bind(UiEvent<A...>& event, PauseMenu& menu, void (PauseMenu::*handler)()) {
    Ref<PauseMenu> pm(&menu);
    event.addListener(menu, [pm, handler](A...) {
        if (PauseMenu* m = pm.get()) (m->*handler)();
    });
}

} // namespace ui
} // namespace destruct
