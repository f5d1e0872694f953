// Loads the game's content from an assets directory: meshes, then templates that use them.
#pragma once

#include <string>
#include <vector>

namespace destruct {

/// Loads everything under `assetsDir`; returns one message per problem, naming the file and field.
std::vector<std::string> loadContent(const std::string& assetsDir);

/// Checks everything under `assetsDir` without keeping it (the asset checker and its test).
std::vector<std::string> checkContent(const std::string& assetsDir);

} // namespace destruct
