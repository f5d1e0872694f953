// The desktop's keys and clicks bound to the game: what each key does on each screen.
#include "game/desktop_keys_ui.h"

#include "builder/builder.h"
#include "controls/desktop_controls.h"
#include "controls/player_controller.h"
#include "controls/touch_layout.h"
#include "maps/mapper.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "ui/pause_menu.h"
#include "ui/widget_builder.h"
#include "weapons/slite.h"
#include "weapons/weaponer.h"

#include <string>

namespace destruct {
namespace {

bool weaponMenuOpen() {
    return Weaponer::W && Weaponer::W->inuse;
}

bool mapViewerOpen() {
    return Mapper::M && Mapper::M->inuse;
}

/// The level editor's build mode has keys and clicks of its own (place, delete, turn with R).
bool editing() {
    return Builder::B && Builder::B->enabled();
}

void fire() {
    if (weaponMenuOpen() || mapViewerOpen() || editing()) return;
    if (SLite* sl = SLite::SL.get()) sl->Shoot();
}

void key(const std::string& name) {
    if (editing()) return;
    Weaponer* w = Weaponer::W.get();
    Mapper* m = Mapper::M.get();
    if (name == "tab" && w && !mapViewerOpen()) {
        w->inuse ? w->GoPlay() : w->Changer();
    } else if (name == "m" && m && !weaponMenuOpen()) {
        m->inuse ? m->Back() : m->MapViewer();
    } else if (name == "r" && m && !weaponMenuOpen() && !mapViewerOpen()) {
        m->RestartCurrentMap();
    } else if (name.size() == 1 && name[0] >= '1' && name[0] <= '9' && w && !mapViewerOpen()) {
        int index = name[0] - '1';
        if (!w->inuse)
            w->PickWeapon(index);
        else if (w->cpack != Weaponer::kCustomPack)
            w->SetWeapon(index);
    }
}

/// The settings page's "Touch controls" switch shows the layout's state and drives it.
void linkTouchSwitch(Scene& scene, PauseMenu& menu) {
    // The layout may not have run its activation yet (the scene is being built): it sets the switch then.
    TouchLayout* layout = scene.findFirst<TouchLayout>(true);
    Entity* e = layout ? ui::findNamed(&menu.entity(), "TouchControls") : nullptr;
    Toggle* t = e ? e->get<Toggle>() : nullptr;
    if (!t) return;
    layout->touchTgl.reset(t);
    t->setIsOnWithoutNotify(layout->shown);
}

} // namespace

void bindDesktopKeys(Scene& scene, Entity* playerRig) {
    auto* desktop = playerRig->get<DesktopControls>();
    if (!desktop) desktop = playerRig->add<DesktopControls>();
    desktop->cam.reset(playerRig->getInChildren<Camera>(true));
    desktop->blockers.clear();
    if (PauseMenu* pm = scene.findFirst<PauseMenu>(true)) {
        desktop->blockers.emplace_back(&pm->entity());
        linkTouchSwitch(scene, *pm);
    }
    // The welcome hint owns only its panel: a click on the scene and Space still fire, Space and Enter
    // close it as its OK button does.
    if (auto* player = playerRig->get<PlayerController>(); player && player->tutor) {
        desktop->hint = player->tutor;
        Entity* ok = ui::findNamed(player->tutor.get(), "Ok");
        Ref<Button> okButton(ok ? ok->get<Button>() : nullptr);
        desktop->onHintDone.addListener(*desktop, [okButton] {
            if (Button* b = okButton.get()) b->press();
        });
    }
    desktop->onFire.addListener(*desktop, [] { fire(); });
    desktop->onKey.addListener(*desktop, [](const std::string& name) { key(name); });
}

} // namespace destruct
