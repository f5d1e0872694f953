// Material kinds and reading a material from JSON.
#include "platform/render/material.h"

#include <nlohmann/json.hpp>

namespace destruct {

// Turns designer JSON into a Material and maps kinds to and from their text. Parsing a kind
// compares the text with the names this switch returns, so both directions share one spelling.
// Reading a material walks the object's keys, writes each field as it goes and stops at the first
// problem.
const char* materialKindName(MaterialKind kind) {
    switch (kind) {
    case MaterialKind::Opaque:
        return "opaque";
    case MaterialKind::Glass:
        return "glass";
    case MaterialKind::Sky:
        return "sky";
    }
    return "opaque";
}

bool parseMaterialKind(const std::string& text, MaterialKind& out) {
    // A new kind must join this list as well as the switch above, or its name is rejected.
    for (MaterialKind k : {MaterialKind::Opaque, MaterialKind::Glass, MaterialKind::Sky}) {
        if (text == materialKindName(k)) {
            out = k;
            return true;
        }
    }
    return false;
}

namespace {

bool readColor(const nlohmann::json& j, Color& out) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    for (auto& c : j)
        if (!c.is_number()) return false;
    // Three channels mean full opacity: [0.5, 0.5, 0.5] is stored with alpha 1.
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
    return true;
}

} // namespace

std::string materialFromJson(const nlohmann::json& j, Material& out) {
    if (!j.is_object()) return "expected an object";
    // Fields read before an error stay in `out`, so drop it when a message comes back.
    for (auto& [key, value] : j.items()) {
        if (key == "name") {
            if (!value.is_string() || value.get<std::string>().empty())
                return "name: expected a non-empty string";
            out.name = value.get<std::string>();
        } else if (key == "color" || key == "horizonColor") {
            if (!readColor(value, key == "color" ? out.color : out.horizonColor))
                return key + ": expected [r, g, b] or [r, g, b, a]";
        } else if (key == "mainTexture") {
            if (!value.is_string()) return "mainTexture: expected a string";
            out.mainTexture = value.get<std::string>();
        } else if (key == "kind") {
            if (!value.is_string() || !parseMaterialKind(value.get<std::string>(), out.kind))
                return "kind: expected \"opaque\", \"glass\" or \"sky\"";
        } else if (key == "tiling" || key == "smoothness") {
            if (!value.is_number()) return key + ": expected a number";
            (key == "tiling" ? out.tiling : out.smoothness) = value.get<float>();
        } else {
            // Rejecting unknown keys reports a misspelt field that would otherwise silently keep
            // its default.
            return key + ": unknown field";
        }
    }
    // Tested after the loop because the name may be absent altogether.
    if (out.name.empty()) return "name: missing";
    return "";
}

} // namespace destruct
