// Mesh library and procedural primitives.
#include "platform/core/mesh_data.h"

#include "platform/core/file_walk.h"
#include "platform/core/text_file.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace destruct {

// Starts the box at the first vertex rather than at the origin, so a mesh lying wholly away from
// the origin does not get a box stretched to include it. An empty mesh gives a zero box at the
// origin, which looks the same as a single vertex there.
void MeshData::bounds(Vec3& mn, Vec3& mx) const {
    if (vertices.empty()) {
        mn = mx = {};
        return;
    }
    mn = mx = vertices[0];
    for (auto& v : vertices) {
        mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
        mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
    }
}

// Sums the signed tetrahedra that each triangle forms with the origin; dot(a, cross(b, c)) is six
// times one such volume. On a closed mesh the parts outside the surface cancel, so its position
// does not matter. For the default cube each of the 12 triangles gives 0.5, and 6 / 6 is 1. The
// absolute value accepts either winding, but it must be consistent across the mesh.
float MeshData::volume() const {
    double v = 0;
    // Writing the test as i + 2 < size avoids an unsigned underflow on an empty list and ignores a
    // trailing incomplete triangle.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vec3 a = vertices[indices[i]], b = vertices[indices[i + 1]], c = vertices[indices[i + 2]];
        v += double(dot(a, cross(b, c)));
    }
    return float(std::fabs(v) / 6.0);
}

namespace {

// The corners run counter-clockwise seen from the side n points to, and are split into triangles a
// b c and a c d. Each quad gets four vertices of its own, so neighbouring faces keep separate
// normals and edges stay sharp.
void addQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    // Taken before the vertices are pushed: for a second quad base is 4, giving indices 4 5 6 and
    // 4 6 7.
    uint32_t base = uint32_t(m.vertices.size());
    for (Vec3 p : {a, b, c, d}) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m.indices.push_back(base + i);
}

/// A surface of revolution about Y from a profile of (radius, height) points, bottom to top.
MeshData lathe(const std::vector<std::pair<float, float>>& profile, int segments) {
    // Only positions and indices are filled in; the caller must add one normal per vertex.
    // segments must be at least 1, since the angle is divided by it.
    MeshData m;
    int rows = int(profile.size());
    for (int r = 0; r < rows; ++r) {
        // Each row holds segments + 1 vertices, the last repeating the first at a full turn, so
        // the index arithmetic below needs no wrap-around.
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * float(s) / float(segments);
            float rad = profile[r].first, y = profile[r].second;
            m.vertices.push_back({rad * std::cos(a), y, rad * std::sin(a)});
        }
    }
    for (int r = 0; r + 1 < rows; ++r) {
        for (int s = 0; s < segments; ++s) {
            // With 24 segments a row is 25 vertices long, so r = 1, s = 0 gives i0 = 25, i1 = 26,
            // j0 = 50 and j1 = 51. Where two rows coincide or a radius is zero, some of these
            // triangles have no area.
            uint32_t i0 = uint32_t(r * (segments + 1) + s), i1 = i0 + 1;
            uint32_t j0 = i0 + uint32_t(segments + 1), j1 = j0 + 1;
            // Counter-clockwise seen from outside.
            m.indices.insert(m.indices.end(), {i0, j0, i1, i1, j0, j1});
        }
    }
    return m;
}

} // namespace

MeshData makeCube(Vec3 s) {
    MeshData m;
    // s holds full edge lengths, so the corners lie at plus and minus half of each. Every face
    // lists its corners counter-clockwise from outside, as addQuad expects.
    Vec3 h = s * 0.5f;
    addQuad(m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 0, 1});
    addQuad(m, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {0, 0, -1});
    addQuad(m, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {1, 0, 0});
    addQuad(m, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-1, 0, 0});
    addQuad(m, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {0, 1, 0});
    addQuad(m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {0, -1, 0});
    return m;
}

MeshData makeSphere(float radius, int rings, int segments) {
    std::vector<std::pair<float, float>> profile;
    for (int r = 0; r <= rings; ++r) {
        // Sweeps latitude from the south pole to the north, bottom to top as lathe expects; with
        // 12 rings, r = 6 is the equator.
        float a = -kPi / 2 + kPi * float(r) / float(rings);
        profile.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    MeshData m = lathe(profile, segments);
    for (auto& v : m.vertices)
        m.normals.push_back(v.normalized());
    return m;
}

// height is the total, caps included. Normals come from the nearest point on the segment joining
// the two cap centres, which suits both the caps and the straight wall.
MeshData makeCapsule(float radius, float height, int rings, int segments) {
    std::vector<std::pair<float, float>> profile;
    // Distance from the middle to each cap centre: 2 / 2 - 0.5 = 0.5 by default. A height below
    // twice the radius clamps to zero and leaves a sphere.
    float half = std::max(0.0f, height / 2 - radius);
    for (int r = 0; r <= rings; ++r) {
        float a = -kPi / 2 + (kPi / 2) * float(r) / float(rings);
        profile.push_back({radius * std::cos(a), -half + radius * std::sin(a)});
    }
    // The lower cap ended at full radius at -half and this one starts at full radius at +half, so
    // lathe makes the wall by joining those two rows.
    for (int r = 0; r <= rings; ++r) {
        float a = (kPi / 2) * float(r) / float(rings);
        profile.push_back({radius * std::cos(a), half + radius * std::sin(a)});
    }
    MeshData m = lathe(profile, segments);
    for (auto& v : m.vertices) {
        Vec3 c{0, v.y > 0 ? std::min(v.y, half) : std::max(v.y, -half), 0};
        m.normals.push_back((v - c).normalized());
    }
    return m;
}

MeshData makeCylinder(float radius, float height, int segments) {
    float h = height / 2;
    // The rim points appear twice so that cap and wall can have different normals at the same
    // position. Rows 0 and 1 are the bottom cap, 2 and 3 the wall, 4 and 5 the top cap.
    MeshData m = lathe({{0, -h}, {radius, -h}, {radius, -h}, {radius, h}, {radius, h}, {0, h}}, segments);
    int row = segments + 1;
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        // Recovers the profile row from the vertex number: with 24 segments, vertex 60 is in row
        // 60 / 25 = 2, on the wall.
        int r = int(i) / row;
        Vec3 v = m.vertices[i];
        if (r <= 1)
            m.normals.push_back({0, -1, 0});
        else if (r >= 4)
            m.normals.push_back({0, 1, 0});
        else
            m.normals.push_back(Vec3{v.x, 0, v.z}.normalized());
    }
    return m;
}

// A single quad at y = 0 facing up, with no underside; volume() gives zero for it.
MeshData makePlane(float size) {
    MeshData m;
    float h = size / 2;
    addQuad(m, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, {0, 1, 0});
    return m;
}

MeshLibrary::MeshLibrary() {
    add("cube", std::make_shared<MeshData>(makeCube()));
    add("sphere", std::make_shared<MeshData>(makeSphere()));
    add("capsule", std::make_shared<MeshData>(makeCapsule()));
    add("cylinder", std::make_shared<MeshData>(makeCylinder()));
    add("plane", std::make_shared<MeshData>(makePlane()));
}

// The instance is built, primitives included, on the first call. That construction is thread-safe,
// but find and add take no lock on the map.
MeshLibrary& MeshLibrary::global() {
    static MeshLibrary lib;
    return lib;
}

// The caller shares ownership, so a mesh later replaced by add stays alive, unchanged by the
// replacement, for whoever already holds it.
std::shared_ptr<const MeshData> MeshLibrary::find(const std::string& name) const {
    auto it = meshes_.find(name);
    return it == meshes_.end() ? nullptr : it->second;
}

// An existing entry of the same name is replaced, built-in primitives included.
void MeshLibrary::add(const std::string& name, std::shared_ptr<const MeshData> mesh) {
    meshes_[name] = std::move(mesh);
}

std::vector<std::string> MeshLibrary::names() const {
    std::vector<std::string> out;
    for (auto& [n, m] : meshes_)
        out.push_back(n);
    return out;
}

namespace {

/// Reads {"vertices": [[x,y,z],...], "indices": [i,...]} into `mesh`; false when malformed.
bool parseMesh(const nlohmann::json& j, MeshData& mesh) {
    // The keys must be known to exist before they are read, because indexing a const JSON object
    // with a missing key is undefined.
    if (!j.is_object() || !j.contains("vertices") || !j["vertices"].is_array() || !j.contains("indices") ||
        !j["indices"].is_array())
        return false;
    // Vertices come first because each index is checked against their count. On failure the mesh
    // is left partly filled and both callers drop it.
    for (auto& v : j["vertices"]) {
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            return false;
        mesh.vertices.push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
    }
    for (auto& i : j["indices"]) {
        // Negative and fractional numbers are refused. With 8 vertices, 7 passes and 8 fails; the
        // check comes before the value is narrowed to 32 bits.
        if (!i.is_number_unsigned() || i.get<size_t>() >= mesh.vertices.size()) return false;
        mesh.indices.push_back(i.get<uint32_t>());
    }
    // A mesh without a triangle draws nothing and gives a collider no shape.
    return !mesh.indices.empty() && mesh.indices.size() % 3 == 0;
}

constexpr const char* kMeshShape =
    "expected \"vertices\" [[x,y,z],...] and \"indices\" (at least one triangle) in range";

} // namespace

std::vector<std::string> MeshLibrary::loadFile(const std::string& file, const std::string& name) {
    // An unreadable file becomes empty text, which does not parse, so loadText reports it as not
    // being a JSON object.
    return loadText(readTextFile(file).value_or(""), file, name);
}

std::vector<std::string> MeshLibrary::loadText(const std::string& text, const std::string& file,
                                               const std::string& name) {
    // The last argument turns exceptions off; a syntax error gives a discarded value instead.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return {file + ": not a JSON object"};
    // The presence of this key alone selects the form; vertices beside it at the top level are
    // ignored.
    if (!j.contains("meshes")) {
        auto mesh = std::make_shared<MeshData>();
        if (!parseMesh(j, *mesh)) return {file + ": " + kMeshShape};
        add(name, mesh);
        return {};
    }
    if (!j["meshes"].is_object()) return {file + ": meshes: expected an object of named meshes"};
    std::vector<std::string> errors;
    // Each entry stands alone: a malformed one adds an error while the others are still
    // registered.
    for (auto& [key, value] : j["meshes"].items()) {
        auto mesh = std::make_shared<MeshData>();
        if (parseMesh(value, *mesh))
            add(name + "/" + key, mesh);
        else
            errors.push_back(file + ": meshes." + key + ": " + kMeshShape);
    }
    return errors;
}

std::vector<std::string> MeshLibrary::loadDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> errors;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return errors; // no meshes is fine
    for (auto& f : listFiles(dir, ".json", errors)) {
        // With dir "assets/meshes", the file "assets/meshes/fragments/wall.json" becomes
        // "fragments/wall". The generic form keeps forward slashes on every platform, so names
        // match everywhere.
        std::string name = f.lexically_relative(dir).replace_extension("").generic_string();
        auto fileErrors = loadFile(f.generic_string(), name);
        errors.insert(errors.end(), fileErrors.begin(), fileErrors.end());
    }
    return errors;
}

} // namespace destruct
