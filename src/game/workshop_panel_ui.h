// The level editor's workshop panel: slot switcher, rating, object counts, match rate, upload and privacy.
#pragma once

namespace destruct {

class Builder;
class Entity;
class Scene;

/// Builds the workshop panel, its agreement dialog, the match-rate warning and the editor's workshop
/// button under the editor's interface `root`, and wires them to `b`.
void buildWorkshopPanel(Scene& scene, Entity* root, Builder& b);

} // namespace destruct
