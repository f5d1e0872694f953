// Where the game's content lives: an installed copy, a copy on the data path, or the build's checkout.
#pragma once

#include <string>
#include <vector>

namespace destruct {

/// The content folder found, or empty, and every folder looked at, in order.
struct AssetSearch {
    std::string found;
    std::vector<std::string> looked;
    /// "no assets folder: looked in A, B, C" when nothing was found.
    std::string failure() const;
};

/// Looks, in order, in `explicitDir` (a command line's or an environment's choice: the only place then),
/// next to the executable's prefix (PREFIX/share/destruct for PREFIX/bin/destruct), in the checkout the
/// program was built from when it runs from that checkout's build folder, in each XDG_DATA_DIRS entry's
/// `destruct` (default /usr/local/share:/usr/share), and last in `buildTree`, the checkout's assets. A
/// folder counts when it holds `marker` (a file every copy of the content has).
AssetSearch findAssets(const std::string& explicitDir, const std::string& buildTree,
                       const std::string& marker = "templates");

} // namespace destruct
