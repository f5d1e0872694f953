// MapCatalogue: the map packs and the environment list, read from assets/maps and assets/environments.
#pragma once

#include "maps/map_pack_so.h"

#include <string>
#include <vector>

namespace destruct {

class MaterialLibrary;
class TemplateLibrary;

/// One environment: its name in the drop-down, its sky material and the template of its terrain.
struct EnvironmentEntry {
    std::string name;
    std::string skyBox;
    std::string terrain;
    float gravity = -1; ///< m/s^2 the environment brings; below 0: none of its own (Earth's)
};

class MapCatalogue {
  public:
    /// The catalogue the game scene builds its map flow from.
    static MapCatalogue& global();

    /// Expands the map layouts in `templates`, loads assetsDir/environments/materials into `materials`, then
    /// reads assetsDir/maps/catalogue.json and assetsDir/environments/environments.json. Returns one message
    /// per problem, naming the file and the field; entries with problems are left out.
    std::vector<std::string> load(const std::string& assetsDir, TemplateLibrary& templates,
                                  MaterialLibrary& materials);
    /// Reads the packs from catalogue JSON text; `file` names it in messages.
    std::vector<std::string> loadPacks(const std::string& text, const std::string& file,
                                       const TemplateLibrary& templates);
    /// Reads the environments from JSON text; `file` names it in messages.
    std::vector<std::string> loadEnvironments(const std::string& text, const std::string& file,
                                              const TemplateLibrary& templates,
                                              const MaterialLibrary& materials);

    const std::vector<MapPackSO>& packs() const { return packs_; }
    const std::vector<EnvironmentEntry>& environments() const { return environments_; }

  private:
    std::vector<MapPackSO> packs_;
    std::vector<EnvironmentEntry> environments_;
};

} // namespace destruct
