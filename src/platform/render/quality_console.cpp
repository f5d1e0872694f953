// Console commands for graphics: `quality` reads or switches the level and edits its values, `sky`.
#include "platform/render/material_library.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_world.h"
#include "platform/scene/console.h"

#include <algorithm>
#include <functional>
#include <map>

namespace destruct {

namespace {

using ojson = nlohmann::ordered_json;

ojson levelJson(int i) {
    const QualityLevel& q = QualitySettings::level(i);
    return ojson{{"level", i},
                 {"name", q.name},
                 {"antiAliasing", q.antiAliasing},
                 {"masterTextureLimit", q.masterTextureLimit},
                 {"shadows", int(q.shadows)},
                 {"shadowResolution", int(q.shadowResolution)},
                 {"shadowProjection", int(q.shadowProjection)},
                 {"shadowCascades", q.shadowCascades},
                 {"shadowDistance", q.shadowDistance},
                 {"asyncUploadTimeSlice", q.asyncUploadTimeSlice},
                 {"vSyncCount", q.vSyncCount},
                 {"targetFrameRate", QualitySettings::targetFrameRate()}};
}

/// Setters of the active level's values by name; each takes the number as written.
const std::map<std::string, std::function<void(QualityLevel&, double)>>& setters() {
    static const std::map<std::string, std::function<void(QualityLevel&, double)>> s = {
        {"antiAliasing", [](QualityLevel& q, double v) { q.antiAliasing = int(v); }},
        {"masterTextureLimit", [](QualityLevel& q, double v) { q.masterTextureLimit = int(v); }},
        {"shadows", [](QualityLevel& q, double v) { q.shadows = ShadowQuality(std::clamp(int(v), 0, 2)); }},
        {"shadowResolution",
         [](QualityLevel& q, double v) { q.shadowResolution = ShadowResolution(std::clamp(int(v), 0, 3)); }},
        {"shadowProjection",
         [](QualityLevel& q, double v) { q.shadowProjection = ShadowProjection(std::clamp(int(v), 0, 1)); }},
        {"shadowCascades", [](QualityLevel& q, double v) { q.shadowCascades = int(v); }},
        {"shadowDistance", [](QualityLevel& q, double v) { q.shadowDistance = float(v); }},
        {"asyncUploadTimeSlice", [](QualityLevel& q, double v) { q.asyncUploadTimeSlice = int(v); }},
        {"vSyncCount", [](QualityLevel& q, double v) { q.vSyncCount = int(v); }},
    };
    return s;
}

bool parseNumber(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

void cmdQuality(Console& con, const std::vector<std::string>& a, const std::string&) {
    double v = 0;
    if (a.empty())
        return con.print(ojson{{"quality", QualitySettings::qualityLevel()},
                               {"value", levelJson(QualitySettings::qualityLevel())}});
    if (a.size() == 1 && parseNumber(a[0], v) && v >= 0 && v < QualitySettings::kLevelCount && v == int(v))
        return QualitySettings::setQualityLevel(int(v));
    if (a.size() == 2 && a[0] == "fps" && parseNumber(a[1], v))
        return QualitySettings::setTargetFrameRate(int(v));
    if (a.size() == 2 && setters().count(a[0]) && parseNumber(a[1], v))
        return setters().at(a[0])(QualitySettings::current(), v);
    con.error("usage: quality [LEVEL 0-6 | fps N | FIELD VALUE]");
}

void cmdSky(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 1) return con.error("usage: sky MATERIAL");
    auto m = MaterialLibrary::global().find(a[0]);
    if (!m) return con.error("unknown material " + a[0]);
    con.scene().system<RenderWorld>().settings.skybox = m;
}

const bool kRegistered = [] {
    Console::addCommand("quality", cmdQuality);
    Console::addCommand("sky", cmdSky);
    return true;
}();

} // namespace
} // namespace destruct
