// Templates: prototype entity trees loaded from assets/templates, never live, cloned into scenes.
#pragma once

#include "platform/scene/entity.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace destruct {

class Template {
  public:
    explicit Template(std::string name);
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    const std::string& name() const { return name_; }
    /// The prototype root. Changing it (or its components) changes every later clone.
    Entity& root() const { return *root_; }
    /// A prototype entity under `parent` (null: the root, made once). Owned by the template.
    Entity* createEntity(std::string name, Entity* parent);

  private:
    std::string name_;
    std::vector<std::unique_ptr<Entity>> entities_;
    Entity* root_ = nullptr;
};

/// Every loaded template by name ("blocks/stone_cube" for assets/templates/blocks/stone_cube.json).
class TemplateLibrary {
  public:
    static TemplateLibrary& global();

    /// Loads every .json under `templatesDir`; returns one message per problem (file, entity, field).
    std::vector<std::string> loadDirectory(const std::string& templatesDir);
    /// Loads one template from JSON text; `file` names it in messages. Replaces a same-named one.
    std::vector<std::string> loadText(const std::string& name, const std::string& text,
                                      const std::string& file);
    /// Checks that every template reference in every template names a loaded template.
    std::vector<std::string> checkReferences() const;

    Template* find(const std::string& name) const;
    Template& add(std::unique_ptr<Template> t);
    std::vector<std::string> names() const;
    void clear() { templates_.clear(); }

  private:
    std::map<std::string, std::unique_ptr<Template>> templates_;
};

} // namespace destruct
