// MapCatalogue: reading and checking the pack and environment lists.
#include "maps/map_catalogue.h"

#include "maps/map_layout.h"
#include "platform/core/text_file.h"
#include "platform/render/material_library.h"
#include "platform/scene/template.h"

#include <nlohmann/json.hpp>

namespace destruct {

using nlohmann::json;

namespace {

/// A string field of an object, with a message naming it when it is missing or not a string.
bool stringField(const json& j, const char* key, const std::string& where, std::string& out,
                 std::vector<std::string>& errors) {
    // The key is tested first because reading a missing key from a const JSON object is undefined,
    // and the type before the value because get would throw on a mismatch. An empty string counts
    // as missing. On failure the output keeps its old value.
    if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty()) {
        errors.push_back(where + "." + key + ": expected a name");
        return false;
    }
    out = j[key].get<std::string>();
    return true;
}

// Returns false when the whole pack must be left out. A single bad map only drops that map: three
// entries with one unknown template give a pack of two maps and one message.
bool readPack(const json& j, const std::string& where, const TemplateLibrary& templates, MapPackSO& pack,
              std::vector<std::string>& errors) {
    if (!j.is_object()) {
        errors.push_back(where + ": expected a pack object");
        return false;
    }
    if (!stringField(j, "name", where, pack.name, errors)) return false;
    if (!j.contains("maps") || !j["maps"].is_array()) {
        errors.push_back(where + ".maps: expected a list of map templates");
        return false;
    }
    const json& maps = j["maps"];
    for (size_t i = 0; i < maps.size(); ++i) {
        std::string at = where + ".maps[" + std::to_string(i) + "]";
        // The string check has to come first, since the later branches call get<std::string>(),
        // which throws on another type.
        if (!maps[i].is_string())
            errors.push_back(at + ": expected a template name");
        else if (!templates.find(maps[i].get<std::string>()))
            errors.push_back(at + ": unknown template \"" + maps[i].get<std::string>() + "\"");
        else
            pack.maps.push_back({maps[i].get<std::string>()});
    }
    // Also reached when every listed map was rejected, so such a pack reports each bad entry and
    // then this message.
    if (pack.maps.empty()) {
        errors.push_back(where + ".maps: a pack needs at least one map");
        return false;
    }
    return true;
}

} // namespace

// The static is created on the first call and shared by later ones, so what load stores is seen by
// every caller of global.
MapCatalogue& MapCatalogue::global() {
    static MapCatalogue catalogue;
    return catalogue;
}

// The order matters: materials are loaded before the environments because loadEnvironments checks
// each sky against them. Problems are gathered and not thrown, so a broken packs file does not
// stop the environments from being read.
std::vector<std::string> MapCatalogue::load(const std::string& assetsDir, TemplateLibrary& templates,
                                            MaterialLibrary& materials) {
    std::vector<std::string> errors;
    for (const std::string& name : templates.names())
        if (Template* t = templates.find(name)) {
            // Templates without a MapLayout on their root, and those already expanded, return no
            // messages, so the call can be made on every template.
            auto e = MapLayout::expand(*t, templates);
            errors.insert(errors.end(), e.begin(), e.end());
        }
    auto append = [&errors](const std::vector<std::string>& e) {
        errors.insert(errors.end(), e.begin(), e.end());
    };
    append(materials.loadDirectory(assetsDir + "/environments/materials"));
    std::string packsFile = assetsDir + "/maps/catalogue.json";
    // When the file cannot be read, loadPacks is not called and the packs from an earlier load
    // stay. A file that can be read replaces them.
    if (auto text = readTextFile(packsFile))
        append(loadPacks(*text, packsFile, templates));
    else
        errors.push_back(packsFile + ": cannot be read");
    std::string envFile = assetsDir + "/environments/environments.json";
    if (auto text = readTextFile(envFile))
        append(loadEnvironments(*text, envFile, templates, materials));
    else
        errors.push_back(envFile + ": cannot be read");
    return errors;
}

std::vector<std::string> MapCatalogue::loadPacks(const std::string& text, const std::string& file,
                                                 const TemplateLibrary& templates) {
    // Cleared before parsing, so text that turns out to be invalid leaves no packs and not the old
    // ones.
    packs_.clear();
    // The flags turn exceptions off and allow comments in the JSON; a syntax error then shows up
    // as a discarded value, tested on the next line.
    json j = json::parse(text, nullptr, false, true);
    if (j.is_discarded()) return {file + ": not valid JSON"};
    if (!j.is_object() || !j.contains("packs") || !j["packs"].is_array())
        return {file + ": packs: expected a list of packs"};
    std::vector<std::string> errors;
    const json& packs = j["packs"];
    for (size_t i = 0; i < packs.size(); ++i) {
        // A fresh pack for each entry keeps the maps of a rejected one from leaking into the next.
        MapPackSO pack;
        if (readPack(packs[i], file + ": packs[" + std::to_string(i) + "]", templates, pack, errors))
            packs_.push_back(std::move(pack));
    }
    // Added after the messages for the individual packs, so a list in which all packs failed still
    // says that the catalogue ended up empty.
    if (packs_.empty()) errors.push_back(file + ": packs: the catalogue needs at least one pack");
    return errors;
}

std::vector<std::string> MapCatalogue::loadEnvironments(const std::string& text, const std::string& file,
                                                        const TemplateLibrary& templates,
                                                        const MaterialLibrary& materials) {
    // Works like loadPacks, clearing the list first, but an empty list of environments is accepted
    // without a message.
    environments_.clear();
    json j = json::parse(text, nullptr, false, true);
    if (j.is_discarded()) return {file + ": not valid JSON"};
    if (!j.is_object() || !j.contains("environments") || !j["environments"].is_array())
        return {file + ": environments: expected a list of environments"};
    std::vector<std::string> errors;
    const json& list = j["environments"];
    for (size_t i = 0; i < list.size(); ++i) {
        std::string where = file + ": environments[" + std::to_string(i) + "]";
        EnvironmentEntry e;
        if (!list[i].is_object()) {
            errors.push_back(where + ": expected an environment object");
            continue;
        }
        bool ok = stringField(list[i], "name", where, e.name, errors);
        // stringField stands left of && so that it runs even after an earlier failure. An entry
        // without a name and without a terrain gets both messages in one load.
        ok = stringField(list[i], "skyBox", where, e.skyBox, errors) && ok;
        ok = stringField(list[i], "terrain", where, e.terrain, errors) && ok;
        // Gravity is optional, and without it the entry keeps -1, meaning none of its own.
        // Negative input is refused, so that marker cannot come from the file, while 0 is a valid
        // weightless environment.
        if (list[i].contains("gravity")) {
            const json& g = list[i]["gravity"];
            // The number check must come first because get<float>() throws on a string or an
            // object.
            if (!g.is_number() || g.get<float>() < 0 || g.get<float>() > 100) {
                errors.push_back(where + ".gravity: expected a strength in m/s^2 from 0 to 100");
                ok = false;
            } else {
                e.gravity = g.get<float>();
            }
        }
        // The lookups below need usable names, so an entry with a bad field stops here with its
        // messages already recorded.
        if (!ok) continue;
        auto sky = materials.find(e.skyBox);
        // A material that exists but is of another kind is refused with the same message as an
        // unknown one.
        if (!sky || sky->kind != MaterialKind::Sky) {
            errors.push_back(where + ".skyBox: \"" + e.skyBox + "\" is not a sky material");
            continue;
        }
        if (!templates.find(e.terrain)) {
            errors.push_back(where + ".terrain: unknown template \"" + e.terrain + "\"");
            continue;
        }
        environments_.push_back(std::move(e));
    }
    return errors;
}

} // namespace destruct
