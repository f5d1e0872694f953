// A plain yard for the scenes that try one set of screens on its own: settings record, sun, flat ground.
#pragma once

namespace destruct {

class Scene;

/// Adds the settings record (first), a sun and a 100 m ground plane tagged "Finish" at height 0.
void buildPlainYard(Scene& scene);

} // namespace destruct
