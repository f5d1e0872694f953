// icons: lists the editor's inventory icons and the weapon cards' pictures as the scripts that render them.
// `./dev icons` runs each script in a window (xvfb) and writes assets/SPRITE.png.
#include "builder/build_catalogue.h"
#include "game/content.h"
#include "game/weapon_menu_ui.h"
#include "platform/core/log.h"
#include "platform/scene/template.h"
#include "weapon_icons.h"
#include "weapons/weaponer.h"

#include <iostream>

namespace {

/// One line per icon: the sprite, a tab, then the script with "\n" between commands.
void icon(const std::string& sprite, const std::string& templateName, const std::string& material) {
    std::string script = "new Sun 0 0 0\\nadd @Sun Light\\nset @Sun:Transform.eulerAngles [40, -30, 0]\\n"
                         "spawn " +
                         templateName + " 0 1 -7 as it\\nset @it:Transform.eulerAngles [20, 35, 0]\\n";
    if (!material.empty()) script += "set @it:MeshRenderer.material \"" + material + "\"\\n";
    std::cout << sprite << "\t" << script << "frames 2\n";
}

/// The game's own icon: a stack of stone cubes with its top block knocked off, at each size the desktop
/// asks for (a third column: the picture's size).
void appIcon() {
    std::string script =
        "new Sun 0 0 0\\nadd @Sun Light\\nset @Sun:Transform.eulerAngles [40, -30, 0]\\n"
        "spawn blocks/stone_cube -0.55 0 -4 as a\\nset @a:Transform.eulerAngles [0, 30, 0]\\n"
        "spawn blocks/stone_cube 0.55 0 -4 as b\\nset @b:Transform.eulerAngles [0, 30, 0]\\n"
        "spawn blocks/stone_cube 0 1.05 -4 as c\\nset @c:Transform.eulerAngles [0, 30, 0]\\n"
        "spawn blocks/stone_cube 0.9 2.3 -4.2 as d\\nset @d:Transform.eulerAngles [25, 50, 35]\\n";
    for (int size : {48, 128, 256})
        std::cout << "icons/app/destruct-" << size << "\t" << script << "frames 2\t" << size << "x" << size
                  << "\n";
}

} // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : DESTRUCT_DEFAULT_ASSETS;
    destruct::log::setQuiet(true);
    for (auto& e : destruct::loadContent(dir))
        std::cerr << e << "\n";
    const auto& c = destruct::BuildCatalogue::global();
    for (const auto& b : c.blocks)
        icon(b.sprite, b.game_prefab.name, "");
    for (const auto& it : c.items)
        icon(it.sprite, it.editor_prefab.name, "");
    for (const auto& m : c.materials)
        icon(m.sprite, "blocks/stone_cube", m.material);
    // The weapon cards show each weapon's projectile, or what a hazard does.
    if (const auto* t = destruct::TemplateLibrary::global().find(destruct::kWeaponCatalogue))
        if (const auto* w = t->root().get<destruct::Weaponer>())
            for (const auto& pack : w->packs)
                for (const auto& gun : pack.guns)
                    if (const destruct::Template* shot = gun.wepPrefab.get())
                        std::cout << gun.sprite << "\t"
                                  << destruct::icons::weaponIcon(*shot, gun.wepPrefab.name, gun.useType)
                                  << "\n";
    appIcon();
    return 0;
}
