// The material library: built-in materials and loading designer materials from JSON files.
#include "platform/render/material_library.h"

#include "platform/core/file_walk.h"
#include "platform/core/text_file.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace destruct {

// Keeps the shared materials by name. The constructor puts in the built-ins through add(), and
// materials read from JSON take the same way, so a later one replaces an earlier one of its name.
// Lookups hand out shared pointers: whoever already holds a replaced material keeps the old one.
// Loading gathers problems as text and carries on, and global() builds its one library on first
// use.
MaterialLibrary& MaterialLibrary::global() {
    static MaterialLibrary library;
    return library;
}

MaterialLibrary::MaterialLibrary() {
    using K = MaterialKind;
    auto make = [this](const char* name, Color c, const char* texture, K kind = K::Opaque, float tiling = 1) {
        auto m = std::make_shared<Material>(name, c, texture, kind);
        m->tiling = tiling;
        add(m);
        return m;
    };
    default_ = make("Default", {0.8f, 0.8f, 0.8f, 1}, "");
    make("Stone", {0.85f, 0.85f, 0.82f, 1}, "stone");
    make("Brick", {0.9f, 0.9f, 0.9f, 1}, "brick");
    make("Wood", {0.95f, 0.9f, 0.85f, 1}, "wood");
    make("Concrete", {0.75f, 0.75f, 0.75f, 1}, "concrete");
    // A tiling of 0.25 repeats per metre stretches one repeat over 4 m.
    make("Ground", {0.75f, 0.85f, 0.7f, 1}, "grass", K::Opaque, 0.25f);
    make("Glass", {0.7f, 0.85f, 0.95f, 0.35f}, "", K::Glass)->smoothness = 0.9f;
    auto metal = make("Metal", {0.6f, 0.62f, 0.66f, 1}, "");
    metal->smoothness = 0.7f;
    auto sky = make("Sky", {0.25f, 0.47f, 0.85f, 1}, "", K::Sky);
    sky->horizonColor = {0.78f, 0.86f, 0.95f, 1};
}

std::shared_ptr<Material> MaterialLibrary::find(const std::string& name) const {
    auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second;
}

std::shared_ptr<Material> MaterialLibrary::findOrDefault(const std::string& name) const {
    auto m = find(name);
    return m ? m : default_;
}

// Ignores a null or unnamed material.
void MaterialLibrary::add(std::shared_ptr<Material> material) {
    if (!material || material->name.empty()) return;
    // findOrDefault answers from default_, so it has to follow a replaced "Default"; the pointer
    // is copied here before the next line moves it away.
    if (material->name == "Default") default_ = material;
    materials_[material->name] = std::move(material);
}

// Entries stand alone: if the second of three is bad, the other two are still added and the
// message starts with the file name and "[1]".
std::vector<std::string> MaterialLibrary::loadText(const std::string& text, const std::string& file) {
    std::vector<std::string> errors;
    // The last argument turns exceptions off, so bad text comes back as a discarded value.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return {file + ": not valid JSON"};
    // A single object is wrapped in an array so that one loop serves both forms.
    auto list = j.is_array() ? j : nlohmann::json::array({j});
    for (size_t i = 0; i < list.size(); ++i) {
        auto m = std::make_shared<Material>();
        std::string error = materialFromJson(list[i], *m);
        std::string where = j.is_array() ? file + "[" + std::to_string(i) + "]" : file;
        if (!error.empty())
            errors.push_back(where + ": " + error);
        else
            add(std::move(m));
    }
    return errors;
}

std::vector<std::string> MaterialLibrary::loadDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> errors;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return errors; // built-ins only is fine
    // Sorted: a stable order when two files name the same material.
    for (auto& path : listFiles(dir, ".json", errors)) {
        for (auto& e : loadText(readTextFile(path.string()).value_or(""), path.generic_string()))
            errors.push_back(e);
    }
    return errors;
}

// The names come out sorted, as std::map keeps its keys in order.
std::vector<std::string> MaterialLibrary::names() const {
    std::vector<std::string> out;
    for (auto& [name, m] : materials_)
        out.push_back(name);
    return out;
}

} // namespace destruct
