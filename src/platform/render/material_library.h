// MaterialLibrary: every shared material by name, built-ins plus assets/materials/*.json.
#pragma once

#include "platform/render/material.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace destruct {

/// Built-ins: "Default", "Stone", "Brick", "Wood", "Concrete", "Metal", "Ground", "Glass" (blended), "Sky".
class MaterialLibrary {
  public:
    static MaterialLibrary& global();
    MaterialLibrary();

    /// The shared material, or null when unknown. Editing it changes every renderer that shares it.
    std::shared_ptr<Material> find(const std::string& name) const;
    /// The named material, or "Default" when the name is unknown.
    std::shared_ptr<Material> findOrDefault(const std::string& name) const;
    /// Adds or replaces the material of that name.
    void add(std::shared_ptr<Material> material);
    /// Loads every .json under dir (one material an object, or an array of them); returns problems.
    std::vector<std::string> loadDirectory(const std::string& dir);
    /// Loads one file's JSON text; `file` names it in messages.
    std::vector<std::string> loadText(const std::string& text, const std::string& file);
    std::vector<std::string> names() const;

  private:
    std::map<std::string, std::shared_ptr<Material>> materials_;
    std::shared_ptr<Material> default_;
};

} // namespace destruct
