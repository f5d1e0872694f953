// The content folder walk: every call takes an error code, so a bad entry is reported, never thrown.
#include "platform/core/file_walk.h"

#include <algorithm>
#include <system_error>

namespace destruct {

namespace fs = std::filesystem;

std::vector<fs::path> listFiles(const std::string& dir, const std::string& extension,
                                std::vector<std::string>& errors) {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        errors.push_back(dir + ": " + ec.message());
        return files;
    }
    const fs::recursive_directory_iterator end;
    while (it != end) {
        const fs::path path = it->path();
        if (path.extension() == extension) {
            const bool regular = it->is_regular_file(ec);
            if (ec)
                errors.push_back(path.generic_string() + ": " + ec.message());
            else if (regular)
                files.push_back(path);
            ec.clear();
        }
        it.increment(ec);
        if (ec) {
            // The walk cannot go on past an entry it cannot open.
            errors.push_back(path.generic_string() + ": " + ec.message());
            break;
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace destruct
