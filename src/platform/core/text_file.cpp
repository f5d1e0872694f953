// Reading a whole text file.
#include "platform/core/text_file.h"

#include <fstream>
#include <sstream>

namespace destruct {

std::optional<std::string> readTextFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace destruct
