// Console commands for graphics: `quality` reads or switches the level and edits its values, `sky`.
#include "platform/render/material_library.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_world.h"
#include "platform/scene/console.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

namespace destruct {

namespace {

using ojson = nlohmann::ordered_json;

// The enums go out as the same integers that the setters take, so a printed value can be typed
// back. The frame rate is process-wide and reads the same for whichever level is asked for.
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

/// A value of the active level the console may set: the range it accepts and how it is stored.
struct LevelField {
    // Both ends are inclusive. `apply` checks nothing itself, so the caller must test the range
    // first.
    double lowest, highest;
    std::function<void(QualityLevel&, double)> apply;
};

/// The active level's values by name, each with the range a player could choose in the menus (and a
/// little beyond), so no typed number can overflow the value or make a frame run away.
const std::map<std::string, LevelField>& setters() {
    // Integer fields drop the fraction, so 2.9 is stored as 2. The upper bound of each enum field
    // is its last enumerator, which keeps the casts on named values; extending an enum means
    // raising its bound here.
    static const std::map<std::string, LevelField> s = {
        {"antiAliasing", {0, 16, [](QualityLevel& q, double v) { q.antiAliasing = int(v); }}},
        {"masterTextureLimit", {0, 3, [](QualityLevel& q, double v) { q.masterTextureLimit = int(v); }}},
        {"shadows", {0, 2, [](QualityLevel& q, double v) { q.shadows = ShadowQuality(int(v)); }}},
        {"shadowResolution",
         {0, 3, [](QualityLevel& q, double v) { q.shadowResolution = ShadowResolution(int(v)); }}},
        {"shadowProjection",
         {0, 1, [](QualityLevel& q, double v) { q.shadowProjection = ShadowProjection(int(v)); }}},
        {"shadowCascades", {0, 4, [](QualityLevel& q, double v) { q.shadowCascades = int(v); }}},
        {"shadowDistance", {0, 10000, [](QualityLevel& q, double v) { q.shadowDistance = float(v); }}},
        {"asyncUploadTimeSlice",
         {1, 100, [](QualityLevel& q, double v) { q.asyncUploadTimeSlice = int(v); }}},
        {"vSyncCount", {0, 4, [](QualityLevel& q, double v) { q.vSyncCount = int(v); }}},
    };
    return s;
}

constexpr double kLowestFrameRate = -1, kHighestFrameRate = 1000;

std::string rangeText(double lowest, double highest) {
    std::ostringstream out;
    out << lowest << " to " << highest;
    return out.str();
}

// std::stod stops at the first character it cannot use, so the length test is what rejects "3x";
// by then `out` already holds 3. Text with no number, or one too large for a double, throws and
// ends up as false. "nan" and "inf" do parse, which leaves callers to reject them by range.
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
    // The range test precedes the cast to int, which is undefined for a double that does not fit.
    // The last comparison turns away fractions: 2.5 differs from 2 and falls through to the usage
    // text.
    if (a.size() == 1 && parseNumber(a[0], v) && v >= 0 && v < QualitySettings::kLevelCount && v == int(v))
        return QualitySettings::setQualityLevel(int(v));
    if (a.size() == 2 && a[0] == "fps" && parseNumber(a[1], v)) {
        // Written as a negated "inside" test because NaN fails both comparisons and is therefore
        // refused; testing for "outside" would let it reach the cast.
        if (!(v >= kLowestFrameRate && v <= kHighestFrameRate))
            return con.error("quality fps takes " + rangeText(kLowestFrameRate, kHighestFrameRate));
        return QualitySettings::setTargetFrameRate(int(v));
    }
    if (a.size() == 2 && setters().count(a[0]) && parseNumber(a[1], v)) {
        const LevelField& field = setters().at(a[0]);
        if (!(v >= field.lowest && v <= field.highest))
            return con.error("quality " + a[0] + " takes " + rangeText(field.lowest, field.highest));
        // This edits the stored level itself, so the value is still there after switching away and
        // back, until the settings are reset.
        return field.apply(QualitySettings::current(), v);
    }
    // Reached by a wrong argument count, an unknown field, text that is not a number, or a level
    // out of range such as 7. A field value out of range has already had its own message.
    con.error("usage: quality [LEVEL 0-6 | fps N | FIELD VALUE]");
}

void cmdSky(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 1) return con.error("usage: sky MATERIAL");
    auto m = MaterialLibrary::global().find(a[0]);
    // Returning here keeps the present sky; storing null would switch to the built-in one.
    if (!m) return con.error("unknown material " + a[0]);
    con.scene().system<RenderWorld>().settings.skybox = m;
}

// The constant exists for its initialiser, which adds both commands during static initialisation,
// with no call from elsewhere.
const bool kRegistered = [] {
    Console::addCommand("quality", cmdQuality);
    Console::addCommand("sky", cmdSky);
    return true;
}();

} // namespace
} // namespace destruct
