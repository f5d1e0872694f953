// Pausepress: the back key against the pause menu, and the menu's start-up pass at the scene start.
#include "ui/pausepress.h"

#include "platform/input/input.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "ui/pause_menu.h"

namespace destruct {

// Drives the pause menu from its always-active parent: start runs PauseMenu::Begin before the menu
// can open, and update turns each press of the back key into Paus or Cont. The paused field flips
// on every press.
DESTRUCT_REGISTER_COMPONENT(Pausepress);

void Pausepress::visitFields(FieldVisitor& v) {
    v.field("paused", paused);
    v.field("menu", menu);
}

void Pausepress::start() {
    PauseMenu* pm = menu ? menu->get<PauseMenu>() : nullptr;
    if (!pm) return;
    pm->Begin();
    if (!openSettingsAtStart) return;
    // The flag is static and outlives the scene, so it is cleared here or every later scene would
    // open on the settings too.
    openSettingsAtStart = false;
    Paus();
    paused = true;
    if (menu->activeSelf()) pm->GameSettings();
}

void Pausepress::update() {
    if (!Input::of(*scene()).cancelDown()) return;
    bool open = menu && menu->activeSelf();
    // A menu opened by other means is left open by this press, which only sets paused; the next
    // press closes it.
    if (!paused && !open) {
        Paus();
        open = menu && menu->activeSelf();
    }
    if (paused && open) Cont();
    paused = !paused;
}

void Pausepress::Paus() {
    if (!menu) return;
    menu->setActive(true);
    if (PauseMenu* pm = menu->get<PauseMenu>()) pm->Pause();
}

void Pausepress::Cont() {
    if (!menu) return;
    // Resumes the game while the menu entity is still active, then hides it.
    if (PauseMenu* pm = menu->get<PauseMenu>()) pm->Contine();
    menu->setActive(false);
}

} // namespace destruct
