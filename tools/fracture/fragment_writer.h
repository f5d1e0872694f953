// Writes one fragment set as game content: a mesh file and a template whose children are the pieces.
#pragma once

#include "voronoi_pieces.h"

#include <string>
#include <vector>

namespace fracture {

/// Writes <assets>/meshes/fragments/<shape>/<set>.json (meshes "fragments/<shape>/<set>/p0", ...) and
/// <assets>/templates/fragments/<shape>/<set>.json. False (with `error` naming the file) on failure.
bool writeFragmentSet(const std::string& assetsDir, const std::string& shape, const std::string& set,
                      const std::vector<Piece>& pieces, std::string& error);

} // namespace fracture
