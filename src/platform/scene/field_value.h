// A deep copy of a component's designer fields, and reading and writing them as JSON.
#pragma once

#include "platform/scene/field.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace destruct {

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec3,
    Quat,
    Color,
    EntityRef,
    ComponentRef,
    TemplateRef,
    List,
    Record
};

/// One field's value; references are raw targets, valid while those objects live.
struct FieldValue {
    std::string name;
    FieldKind kind = FieldKind::Int;
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s; ///< string value, template name, or component type name
    Vec3 v{};
    Quat q{};
    Color c{};
    Entity* entity = nullptr;
    Component* component = nullptr;
    std::vector<FieldValue> items; ///< list elements or record fields
};

/// Maps objects of a prototype tree to their clones.
struct RefRemap {
    std::unordered_map<const Entity*, Entity*> entities;
    std::unordered_map<const Component*, Component*> components;
};

std::vector<FieldValue> readFields(Component& c);
/// Writes values read from a component of the same type; references are remapped when in `remap`.
void writeFields(Component& c, const std::vector<FieldValue>& values, const RefRemap* remap);

/// Resolves a reference written in JSON (a path in a template, "@N" in the console) to an entity.
using EntityResolver = std::function<Entity*(const std::string&)>;
/// Writes the entity path of a reference for JSON output.
using EntityNamer = std::function<nlohmann::json(const Entity*)>;

nlohmann::json toJson(const FieldValue& v, const EntityNamer& namer);
/// Applies a JSON object of fields; returns messages for unknown fields and wrong types ("where" leads).
std::vector<std::string> applyJson(Component& c, const nlohmann::json& fields, const EntityResolver& resolve,
                                   const std::string& where);
/// Reads one field as JSON; false when the component has no such field.
bool getFieldJson(Component& c, const std::string& name, nlohmann::json& out, const EntityNamer& namer);
/// Sets one field from JSON; returns an error message, empty on success.
std::string setFieldJson(Component& c, const std::string& name, const nlohmann::json& value,
                         const EntityResolver& resolve);

} // namespace destruct
