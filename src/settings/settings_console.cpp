// The `settings` console command: every stored setting as the store, the record and its control hold it.
#include "platform/scene/console.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "settings/stored_settings.h"

#include <cmath>

namespace destruct {
namespace {

using ojson = nlohmann::ordered_json;

ojson number(std::optional<float> v) {
    if (!v || !std::isfinite(*v)) return nullptr;
    return *v;
}

Entity* canvasOf(Scene& scene) {
    for (Canvas* c : scene.findAll<Canvas>(true))
        return &c->entity();
    return nullptr;
}

ojson describe(const StoredSetting& s, Entity* canvas) {
    ojson j;
    j["setting"] = s.name;
    j["key"] = s.key;
    j["stored"] = number(storedValue(s, false));
    j["record"] = s.field ? number(s.field()) : ojson();
    j["control"] = number(shownOnControl(s, canvas));
    return j;
}

/// `settings` lists them all; `settings NAME` one; `settings NAME VALUE` applies a value through the
/// setting's handler and shows it on its control, as the player's control would.
void cmdSettings(Console& c, const std::vector<std::string>& args, const std::string&) {
    Entity* canvas = canvasOf(c.scene());
    if (args.empty()) {
        for (const StoredSetting& s : storedSettings())
            c.print(describe(s, canvas));
        return;
    }
    const StoredSetting* s = findStoredSetting(args[0]);
    if (!s) return c.error("settings: no setting " + args[0]);
    if (args.size() > 1) {
        float v = 0;
        try {
            v = std::stof(args[1]);
        } catch (...) {
            return c.error("settings: " + args[1] + " is not a number");
        }
        v = sanitizedValue(*s, v, true);
        if (!applyStoredSetting(*s, v)) return c.error(std::string("settings: no one applies ") + s->name);
        showOnControl(*s, canvas, v);
    }
    c.print(describe(*s, canvas));
}

const bool kRegistered = Console::addCommand("settings", cmdSettings);

} // namespace
} // namespace destruct
