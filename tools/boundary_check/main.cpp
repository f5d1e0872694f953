// Fails the build's tests when an include crosses a layer: a library header outside the engine layer,
// the scene read from the GL back end or the widgets' scene model from the desktop's widget painter, a
// module's private header read from outside the module, or a folder of src reaching up to one above it
// (platform, then the game's subsystems in their order, then game and app).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// A library the engine layer wraps, known by how its headers are spelled in an include.
struct Library {
    const char* name;
    std::vector<std::string_view> prefixes; // an include path starting with any of these is the library's
};

const std::vector<Library>& libraries() {
    static const std::vector<Library> all = {
        {"SDL", {"SDL.h", "SDL_", "SDL2/"}},
        {"OpenGL", {"GL/", "GLES", "EGL/", "KHR/"}},
        {"epoxy", {"epoxy/"}},
        {"ImGui", {"imgui"}},
        {"Bullet",
         {"btBullet", "bullet/", "LinearMath/", "BulletCollision/", "BulletDynamics/", "BulletSoftBody/"}},
        {"SQLite", {"sqlite3"}},
        {"curl", {"curl/"}},
        {"libsecret", {"libsecret/"}},
        {"libpq", {"libpq-fe.h", "libpq/", "postgresql/", "pqxx/"}},
        {"OpenSSL", {"openssl/"}},
    };
    return all;
}

/// Folders (from the source root) whose files may include some of the libraries; empty means all of them.
struct Allowance {
    std::string_view folder;
    std::vector<std::string_view> libraries;
};

const std::vector<Allowance>& allowances() {
    static const std::vector<Allowance> all = {
        {"src/platform/", {}},
        // A module's tests drive the library it wraps directly, to set up what the module must meet.
        {"tests/platform/", {}},
        // The workshop server keeps its own store and speaks TLS itself.
        {"server/", {"SQLite", "libpq", "OpenSSL"}},
        {"tests/server/", {"SQLite", "libpq", "OpenSSL"}},
        // The physics benchmarks run a bare Bullet world beside ours.
        {"bench/", {"Bullet"}},
    };
    return all;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

const Library* libraryOf(std::string_view include) {
    for (const Library& lib : libraries())
        for (std::string_view p : lib.prefixes)
            if (startsWith(include, p)) return &lib;
    return nullptr;
}

bool mayInclude(const std::string& file, const Library& lib) {
    for (const Allowance& a : allowances()) {
        if (!startsWith(file, a.folder)) continue;
        if (a.libraries.empty()) return true;
        if (std::find(a.libraries.begin(), a.libraries.end(), lib.name) != a.libraries.end()) return true;
    }
    return false;
}

/// The module named right after `platform/` in an include such as `platform/physics/internal/x.h`,
/// when the path goes into that module's internal folder.
std::optional<std::string> internalModuleOf(std::string_view include) {
    for (size_t at = include.find("platform/"); at != std::string_view::npos;
         at = include.find("platform/", at + 1)) {
        if (at != 0 && include[at - 1] != '/') continue;
        std::string_view rest = include.substr(at + 9);
        size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        if (startsWith(rest.substr(slash + 1), "internal/")) return std::string(rest.substr(0, slash));
        return std::nullopt;
    }
    return std::nullopt;
}

bool readsScene(std::string_view include) {
    return startsWith(include, "platform/scene/") ||
           include.find("/platform/scene/") != std::string_view::npos;
}

bool readsWidgetModel(std::string_view include) {
    return readsScene(include) || startsWith(include, "platform/ui/") ||
           include.find("/platform/ui/") != std::string_view::npos;
}

/// The desktop files that paint the frame packet's widget items.
bool paintsWidgets(const std::string& file) {
    for (std::string_view painter :
         {"src/platform/desktop/widget_painter", "src/platform/desktop/widget_looks",
          "src/platform/desktop/internal/widget_looks"})
        if (startsWith(file, painter)) return true;
    return false;
}

/// The path of an `#include` line, or nothing when the line is not one.
std::optional<std::string> includedPath(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return std::nullopt;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return std::nullopt;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) return std::nullopt;
    char close = line[i] == '<' ? '>' : '"';
    size_t end = line.find(close, i + 1);
    if (end == std::string::npos) return std::nullopt;
    return line.substr(i + 1, end - i - 1);
}

/// Every folder of src, lowest first: the engine layer, the game's subsystems, the scene assembly and main().
/// A folder includes only folders below it; a lower one acts on a higher one through a hook the higher one
/// sets.
const std::vector<std::string_view>& layerOrder() {
    static const std::vector<std::string_view> order = {"platform",   "settings", "controls", "destruction",
                                                        "explosions", "weapons",  "maps",     "workshop",
                                                        "ui",         "builder",  "game",     "app"};
    return order;
}

/// Where `folder` stands in the layer order, or nothing when it has no place there.
std::optional<size_t> rankOf(std::string_view folder) {
    const auto& order = layerOrder();
    auto it = std::find(order.begin(), order.end(), folder);
    return it == order.end() ? std::nullopt : std::optional<size_t>(size_t(it - order.begin()));
}

/// The first path component of `path` after `skip` characters, such as `destruction` of `src/destruction/x`.
std::string_view folderAt(std::string_view path, size_t skip) {
    if (path.size() <= skip) return {};
    std::string_view rest = path.substr(skip);
    size_t slash = rest.find('/');
    return slash == std::string_view::npos ? std::string_view{} : rest.substr(0, slash);
}

/// The report for a file of src that includes a folder above its own, or nothing.
std::optional<std::string> climbsTheOrder(const std::string& file, std::string_view include) {
    if (!startsWith(file, "src/")) return std::nullopt;
    std::string_view own = folderAt(file, 4), other = folderAt(include, 0);
    auto ownRank = rankOf(own), otherRank = rankOf(other);
    if (!ownRank || !otherRank || *otherRank <= *ownRank) return std::nullopt;
    return std::string(own) + " sits below " + std::string(other) + " and reaches it through a hook it sets";
}

/// What is wrong with `file` including `include`, or nothing when the include keeps to the layers.
std::optional<std::string> breach(const std::string& file, const std::string& include) {
    if (const Library* lib = libraryOf(include); lib && !mayInclude(file, *lib))
        return std::string(lib->name) + " headers belong to src/platform";
    if (startsWith(file, "src/platform/gl/") && readsScene(include))
        return "the GL back end draws the frame packet and never reads the scene";
    if (paintsWidgets(file) && readsWidgetModel(include))
        return "the widget painter draws the frame packet's widget items and never reads the scene or its "
               "widgets";
    // Benchmarks time a module's parts as its tests check them (the stress solver alone, say).
    if (auto module = internalModuleOf(include)) {
        // The benchmarks time what the tests check, internals included.
        if (!startsWith(file, "src/platform/" + *module + "/") &&
            !startsWith(file, "tests/platform/" + *module + "/") && !startsWith(file, "bench/"))
            return "only the " + *module +
                   " module, its tests and the benchmarks include its internal headers";
    }
    return climbsTheOrder(file, include);
}

bool isSource(const fs::path& p) {
    static const std::vector<std::string> exts = {".h", ".hpp", ".cpp", ".cc", ".cxx", ".inl", ".ipp"};
    return std::find(exts.begin(), exts.end(), p.extension().string()) != exts.end();
}

/// Every source file under the folders the build compiles, relative to `root`, in a stable order.
std::vector<std::string> sourceFiles(const fs::path& root) {
    std::vector<std::string> files;
    for (const char* top : {"src", "tests", "tools", "bench", "server"}) {
        fs::path dir = root / top;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && isSource(entry.path()))
                files.push_back(entry.path().lexically_relative(root).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

/// Prints each breach in `file` as `file:line: message: <the include as written>`; returns how many.
int checkFile(const fs::path& root, const std::string& file) {
    std::ifstream in(root / file);
    std::string line;
    int found = 0;
    for (int number = 1; std::getline(in, line); ++number) {
        auto include = includedPath(line);
        if (!include) continue;
        if (auto why = breach(file, *include)) {
            std::string written = line.substr(line.find('#'));
            std::fprintf(stderr, "%s:%d: %s: %s\n", file.c_str(), number, why->c_str(), written.c_str());
            ++found;
        }
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: boundary_check <source root>\n");
        return 2;
    }
    fs::path root = argv[1];
    if (!fs::is_directory(root / "src")) {
        std::fprintf(stderr, "boundary_check: %s has no src folder\n", argv[1]);
        return 2;
    }
    std::vector<std::string> files = sourceFiles(root);
    int breaches = 0;
    for (const std::string& file : files)
        breaches += checkFile(root, file);
    if (breaches > 0) {
        std::fprintf(stderr, "%d include(s) cross the engine's boundaries\n", breaches);
        return 1;
    }
    std::printf("%zu files keep to the engine's boundaries\n", files.size());
    return 0;
}
