// asset_check: loads every asset of a content directory and prints each problem (file and field).
#include "game/content.h"

#include <iostream>

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : DESTRUCT_DEFAULT_ASSETS;
    auto errors = destruct::checkContent(dir);
    for (auto& e : errors)
        std::cerr << e << "\n";
    if (errors.empty()) std::cout << "assets in " << dir << ": ok\n";
    return errors.empty() ? 0 : 1;
}
