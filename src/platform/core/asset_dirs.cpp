// Content lookup: an installed game and a checkout both find their own assets.
#include "platform/core/asset_dirs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace destruct {

std::string AssetSearch::failure() const {
    std::ostringstream out;
    out << "no assets folder: looked in ";
    for (size_t i = 0; i < looked.size(); ++i)
        out << (i ? ", " : "") << looked[i];
    return out.str();
}

namespace {

fs::path executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

/// True when `dir` lies inside `root` (both made absolute and normal first).
bool within(const fs::path& dir, const fs::path& root) {
    auto d = fs::weakly_canonical(dir), r = fs::weakly_canonical(root);
    auto [rootEnd, dirAt] = std::mismatch(r.begin(), r.end(), d.begin(), d.end());
    return rootEnd == r.end();
}

std::vector<std::string> dataDirs() {
    const char* env = std::getenv("XDG_DATA_DIRS");
    std::string list = env && *env ? env : "/usr/local/share:/usr/share";
    std::vector<std::string> dirs;
    std::istringstream in(list);
    for (std::string d; std::getline(in, d, ':');)
        if (!d.empty() && fs::path(d).is_absolute()) dirs.push_back(d); // relative entries are invalid there
    return dirs;
}

} // namespace

AssetSearch findAssets(const std::string& explicitDir, const std::string& buildTree,
                       const std::string& marker) {
    AssetSearch s;
    auto tryDir = [&](const fs::path& dir) {
        std::error_code ec;
        s.looked.push_back(dir.string());
        if (fs::exists(dir / marker, ec)) s.found = dir.string();
        return !s.found.empty();
    };
    if (!explicitDir.empty()) {
        tryDir(explicitDir);
        return s;
    }
    fs::path exeDir = executableDir();
    if (!exeDir.empty() && tryDir(exeDir.parent_path() / "share" / "destruct")) return s;
    // A build folder inside the checkout uses that checkout's content, even with a copy installed.
    fs::path checkout = fs::path(buildTree).parent_path();
    if (!exeDir.empty() && !buildTree.empty() && within(exeDir, checkout) && tryDir(buildTree)) return s;
    for (const auto& d : dataDirs())
        if (tryDir(fs::path(d) / "destruct")) return s;
    if (!buildTree.empty() && std::find(s.looked.begin(), s.looked.end(), buildTree) == s.looked.end())
        tryDir(buildTree);
    return s;
}

} // namespace destruct
