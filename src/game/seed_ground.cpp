// Seed maps on the ground: the lowest point of every map's blocks against the ground's height.
#include "game/seed_ground.h"

#include "builder/build_catalogue.h"
#include "maps/map_text.h"
#include "maps/mapper.h"
#include "platform/core/mesh_data.h"
#include "platform/render/mesh_filter.h"
#include "platform/scene/entity.h"
#include "platform/scene/template.h"
#include "workshop/seed_community.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

namespace destruct {

namespace {

/// The text's records are written to 0.1 m, so a block may sit half a step off the ground.
constexpr float kGroundTolerance = 0.06f;

std::string metres(float v) {
    std::ostringstream out;
    out.precision(2);
    out << std::fixed << v << " m";
    return out.str();
}

/// How far a block's lowest point lies below its centre: its editor template's mesh, scaled and turned
/// by the record's rotation; none for a type without a template or mesh (items among them).
std::optional<float> depthBelowCentre(const BuildCatalogue& catalogue, const TemplateLibrary& templates,
                                      const maptext::MapRecord& r) {
    if (r.type < 0 || r.type >= static_cast<int>(catalogue.blocks.size())) return std::nullopt;
    const Template* t = templates.find(catalogue.blocks[static_cast<std::size_t>(r.type)].edit_prefab.name);
    const MeshFilter* filter = t ? t->root().get<MeshFilter>() : nullptr;
    std::shared_ptr<const MeshData> mesh = filter ? MeshLibrary::global().find(filter->mesh) : nullptr;
    if (!mesh || mesh->vertices.empty()) return std::nullopt;
    Vec3 scale = t->root().transform().localScale();
    Quat q = Quat(r.qx, r.qy, r.qz, r.qw).normalized();
    float lowest = std::numeric_limits<float>::infinity();
    for (Vec3 v : mesh->vertices)
        lowest = std::min(lowest, q.rotate({v.x * scale.x, v.y * scale.y, v.z * scale.z}).y);
    return -lowest;
}

} // namespace

std::vector<std::string> checkSeedGround(const SeedCommunity& seed, const BuildCatalogue& catalogue,
                                         const TemplateLibrary& templates, const std::string& file) {
    std::vector<std::string> errors;
    const float ground = Mapper::kMapPosition.y;
    for (const SeedAccount& account : seed.accounts)
        for (const SeedMap& map : account.maps) {
            float lowest = std::numeric_limits<float>::infinity();
            maptext::RecordCursor cursor(map.text);
            for (std::string_view piece; cursor.next(piece);) {
                maptext::MapRecord r = maptext::parseRecord(piece).record;
                if (auto depth = depthBelowCentre(catalogue, templates, r))
                    lowest = std::min(lowest, r.y - *depth);
            }
            if (std::isinf(lowest) || std::abs(lowest - ground) <= kGroundTolerance) continue;
            errors.push_back(file + ": the map of \"" + account.nickname + "\" in slot " +
                             std::to_string(map.slot) + " (\"" + map.name +
                             "\").text: its lowest block rests at " + metres(lowest) +
                             ", not on the ground at " + metres(ground));
        }
    return errors;
}

} // namespace destruct
