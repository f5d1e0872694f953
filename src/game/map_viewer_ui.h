// The map flow's widgets: the map viewer (packs, arrows, play, back, map number, environments) and the
// in-play button bar.
#pragma once

#include <string>
#include <vector>

namespace destruct {

class DatabaseManager;
class Entity;
class Mapper;
class Scene;

/// Builds the viewer under `canvas` (hidden until the viewer opens) and binds it to `mapper`: one button a
/// pack, the arrows, play, back, the map number and the environment drop-down with `environmentNames`.
/// Sets the mapper's `MapUI`, `backBut`, `mapT` and `terrainTypeDD`. Call it while the scene is being built,
/// before the mapper's activation step. Returns the viewer's root widget.
Entity* buildMapViewer(Scene& scene, Entity* canvas, Mapper& mapper,
                       const std::vector<std::string>& environmentNames);

/// Builds the in-play bar under `canvas`: "Maps" opens the viewer and "Restart" rebuilds the map, both on
/// `mapper`. Sets the mapper's `menubat` and returns the bar.
Entity* buildPlayBar(Scene& scene, Entity* canvas, Mapper& mapper);

/// Keeps the viewer's community-map filter and the account window's (`client.filterParams`) showing the
/// same choice. Call once both are built.
void bindCommunityFilter(Entity* canvas, DatabaseManager& client);

} // namespace destruct
