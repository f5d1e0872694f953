// Walking a content folder for its files without ever throwing, whatever the folder holds.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace destruct {

/// Every regular file under `dir` (subfolders included; a link to a file is followed, a link to a folder
/// is not entered) whose name ends in `extension` (".json"), sorted by path. An entry that cannot be
/// read (a symlink loop, a dangling link, a folder that cannot be opened) adds an error naming its path
/// to `errors`; the files found until then are still returned.
std::vector<std::filesystem::path> listFiles(const std::string& dir, const std::string& extension,
                                             std::vector<std::string>& errors);

} // namespace destruct
