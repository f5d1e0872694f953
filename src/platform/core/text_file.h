// Reading a whole text file, as the content loaders and the shader loader do.
#pragma once

#include <optional>
#include <string>

namespace destruct {

/// The file's whole text, or nothing when it cannot be opened.
std::optional<std::string> readTextFile(const std::string& path);

} // namespace destruct
