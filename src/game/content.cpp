// Content loading and checking.
#include "game/content.h"

#include "builder/build_catalogue.h"
#include "game/seed_ground.h"
#include "game/weapon_menu_ui.h"
#include "maps/map_catalogue.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/mesh_data.h"
#include "platform/render/material_library.h"
#include "platform/scene/template.h"
#include "ui/translations.h"
#include "weapons/weaponer.h"
#include "workshop/seed_community.h"

namespace destruct {

namespace {
// Loads the game's content from an assets directory, or checks it, gathering the messages of every
// step instead of stopping at the first failure. loadContent() fills the global libraries the game
// uses, while checkContent() reads the same folders into local ones that vanish on return, apart
// from the meshes, and also checks weapon icons and the workshop seed.
void append(std::vector<std::string>& to, const std::vector<std::string>& from) {
    to.insert(to.end(), from.begin(), from.end());
}
} // namespace

// Templates and materials come before the two catalogues, which are handed both libraries. An
// empty result means no step reported an error.
std::vector<std::string> loadContent(const std::string& assetsDir) {
    std::vector<std::string> errors;
    append(errors, MeshLibrary::global().loadDirectory(assetsDir + "/meshes"));
    append(errors, MaterialLibrary::global().loadDirectory(assetsDir + "/materials"));
    append(errors, TemplateLibrary::global().loadDirectory(assetsDir + "/templates"));
    append(errors,
           MapCatalogue::global().load(assetsDir, TemplateLibrary::global(), MaterialLibrary::global()));
    append(errors, AudioClipLibrary::global().loadDirectory(assetsDir + "/sounds"));
    append(errors,
           BuildCatalogue::global().load(assetsDir, TemplateLibrary::global(), MaterialLibrary::global()));
    append(errors, Translations::global().load(assetsDir + "/lang"));
    return errors;
}

std::vector<std::string> checkContent(const std::string& assetsDir) {
    // Unlike the other content checked here, meshes go into the global library and stay there
    // after the check.
    std::vector<std::string> errors = MeshLibrary::global().loadDirectory(assetsDir + "/meshes");
    MaterialLibrary materials;
    append(errors, materials.loadDirectory(assetsDir + "/materials"));
    // Shared by the map, editor, icon and seed checks below, so it has to be filled before them.
    TemplateLibrary scratch;
    append(errors, scratch.loadDirectory(assetsDir + "/templates"));
    MapCatalogue maps;
    append(errors, maps.load(assetsDir, scratch, materials));
    AudioClipLibrary clips;
    append(errors, clips.loadDirectory(assetsDir + "/sounds"));
    BuildCatalogue editor;
    append(errors, editor.load(assetsDir, scratch, materials));
    // The weapon cards' pictures are rendered by `./dev icons`; a missing one is reported.
    if (const Template* t = scratch.find(kWeaponCatalogue); t && t->root().get<Weaponer>())
        append(errors, t->root().get<Weaponer>()->checkIcons(assetsDir, assetsDir + "/templates/" +
                                                                            kWeaponCatalogue + ".json"));
    const std::string seedFile = assetsDir + "/workshop/seed.json";
    // The seed loader is given `errors` itself and finishes before append() runs, so whatever it
    // adds comes ahead of the ground check's messages. The check also takes `editor`, which must
    // be loaded by then.
    append(errors, checkSeedGround(loadSeedCommunity(seedFile, errors), editor, scratch, seedFile));
    Translations languages;
    append(errors, languages.load(assetsDir + "/lang"));
    return errors;
}

} // namespace destruct
