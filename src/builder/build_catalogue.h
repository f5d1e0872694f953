// The editor's catalogues: blocks, items and the block material table, read from assets/builder.
#pragma once

#include "platform/scene/field.h"

#include <string>
#include <vector>

namespace destruct {

class MaterialLibrary;
class TemplateLibrary;

/// An entry of the block catalogue.
struct BuildObject {
    std::string sprite;         ///< inventory icon
    TemplateRef edit_prefab;    ///< the editor version (tag "wall", snap anchors, marker pair)
    TemplateRef game_prefab;    ///< the play version, a destructible block; also the preview's look
    float offsetX = 0.5f;       ///< half the smart-placement cell along x
    float offsetZ = 0.5f;       ///< half the smart-placement cell along z
    float YnormalOffset = 0.2f; ///< the block's height unit
    float rotoffsetX = 0;       ///< shift along x when the preview is turned
    float rotoffsetZ = 0;       ///< shift along z when the preview is turned
    void visitFields(FieldVisitor& v);
};

/// An entry of the item catalogue.
struct InventoryItem {
    std::string sprite;
    TemplateRef prefab;        ///< the preview
    TemplateRef editor_prefab; ///< the editor version (tag "cwall")
    TemplateRef resetTo;       ///< the play version
    std::string material;      ///< kept for designers; the game does not read it
    std::string texture;       ///< shown on the preview's tints
    float height = 0.5f;       ///< placed this far above the aimed point
    void visitFields(FieldVisitor& v);
};

/// An entry of the material table: a material of the library and its icon.
struct BuildMaterial {
    std::string material;
    std::string sprite;
    void visitFields(FieldVisitor& v);
};

class BuildCatalogue {
  public:
    static BuildCatalogue& global();

    /// Reads assetsDir/builder/catalogue.json, checking every template and material against the libraries.
    /// Returns one message per problem naming the file and the field; faulty entries are left out.
    std::vector<std::string> load(const std::string& assetsDir, const TemplateLibrary& templates,
                                  const MaterialLibrary& materials);
    std::vector<std::string> loadText(const std::string& text, const std::string& file,
                                      const TemplateLibrary& templates, const MaterialLibrary& materials);

    std::vector<BuildObject> blocks;
    std::vector<InventoryItem> items;
    std::vector<BuildMaterial> materials;
};

} // namespace destruct
