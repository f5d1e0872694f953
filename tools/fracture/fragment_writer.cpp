// Fragment-set files, one line per piece so that regenerated sets diff readably.
#include "fragment_writer.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace fracture {

namespace {

using Json = nlohmann::ordered_json;

// Values are on the 0.1 mm grid already; dividing the whole number of steps by 10^4 gives the double
// nearest the four-decimal value, which prints without binary noise.
double tidy(double v) {
    // Adding 0.0 turns a negative zero into a plain one: -0.00003 rounds to -0 steps and would
    // otherwise print as -0.0.
    return std::round(v * 1e4) / 1e4 + 0.0;
}
Json point(Vec3d v) {
    return Json::array({tidy(v.x), tidy(v.y), tidy(v.z)});
}

Json meshJson(const Hull& hull) {
    Json vertices = Json::array();
    for (Vec3d v : hull.vertices)
        vertices.push_back(point(v));
    return Json{{"vertices", vertices}, {"indices", hull.indices}};
}

// The ordered JSON type keeps keys as listed here, so the output doesn't get sorted by name. The
// filter and the collider name the same mesh.
Json pieceJson(const std::string& name, const std::string& mesh, Vec3d position) {
    return Json{{"name", name},
                {"tag", "Debries"},
                {"position", point(position)},
                {"components",
                 Json::array({Json{{"type", "MeshFilter"}, {"mesh", mesh}}, Json{{"type", "MeshRenderer"}},
                              Json{{"type", "MeshCollider"}, {"mesh", mesh}, {"convex", true}}})}};
}

bool writeFile(const std::filesystem::path& path, const std::string& text, std::string& error) {
    std::error_code ec;
    // The error code isn't tested, because a folder that could not be made shows up as a failed
    // open below.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a late write error, such as a full disk, is seen by the test
    // that follows.
    out.close();
    if (!out) error = path.generic_string() + ": cannot be written";
    return bool(out);
}

} // namespace

bool writeFragmentSet(const std::string& assetsDir, const std::string& shape, const std::string& set,
                      const std::vector<Piece>& pieces, std::string& error) {
    std::string meshPrefix = "fragments/" + shape + "/" + set + "/";
    // The outer JSON is joined by hand because dump() without an indent puts a whole value on one
    // line, which gives each piece its own.
    std::string meshes = "{\"meshes\": {\n";
    std::string children;
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string name = "p" + std::to_string(i);
        // JSON allows no comma after the last entry.
        std::string separator = i + 1 < pieces.size() ? ",\n" : "\n";
        meshes += Json(name).dump() + ": " + meshJson(pieces[i].hull).dump() + separator;
        children += pieceJson(name, meshPrefix + name, pieces[i].centroid).dump() + separator;
    }
    meshes += "}}\n";
    std::string root =
        "{\"name\": " + Json(shape + "_" + set).dump() + ", \"children\": [\n" + children + "]}\n";
    std::filesystem::path base(assetsDir);
    // The meshes go first, and a failure there skips the template, so no new template is written
    // for meshes that could not be. If only the template fails, the mesh file stays behind.
    return writeFile(base / "meshes" / "fragments" / shape / (set + ".json"), meshes, error) &&
           writeFile(base / "templates" / "fragments" / shape / (set + ".json"), root, error);
}

} // namespace fracture
