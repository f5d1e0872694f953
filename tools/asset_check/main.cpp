// asset_check: loads every asset of a content directory and prints each problem (file and field), and
// looks at the weapon cards' pictures.
// `asset_check --lang-missing [DIR]` prints the screens' texts that lack translations, one JSON object a
// language, ready to fill in and merge into assets/lang/<code>.json.
#include "game/content.h"
#include "game/interface_texts.h"
#include "weapon_pictures.h"

#include <iostream>
#include <nlohmann/json.hpp>

int main(int argc, char** argv) {
    bool listMissing = argc > 1 && std::string(argv[1]) == "--lang-missing";
    int dirArg = listMissing ? 2 : 1;
    std::string dir = argc > dirArg ? argv[dirArg] : DESTRUCT_DEFAULT_ASSETS;
    if (listMissing) {
        for (auto& e : destruct::loadContent(dir))
            std::cerr << e << "\n";
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (auto& [code, texts] : destruct::missingInterfaceTranslations())
            out[code] = texts;
        std::cout << out.dump(2) << "\n";
        return out.empty() ? 0 : 1;
    }
    auto errors = destruct::checkContent(dir);
    if (errors.empty()) {
        // The screens are built from the content, so their texts are read only from sound content.
        destruct::loadContent(dir);
        errors = destruct::checkInterfaceTranslations();
        for (auto& e : destruct::checkWeaponPictures(dir))
            errors.push_back(e);
    }
    for (auto& e : errors)
        std::cerr << e << "\n";
    if (errors.empty()) std::cout << "assets in " << dir << ": ok\n";
    return errors.empty() ? 0 : 1;
}
