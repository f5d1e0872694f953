// A widget's state as JSON, for the console's `widget` command and for tests.
#pragma once

#include <nlohmann/json.hpp>

namespace destruct {

class Entity;

/// {"type": "Slider", "active": true, "interactable": true, "value": 0.5, ...} for the entity's main
/// widget (a Selectable first, then Text, Image, RectTransform); null when it has none.
nlohmann::ordered_json widgetState(Entity& e);

} // namespace destruct
