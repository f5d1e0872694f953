// Registry of component types by name, so templates and the console can make them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace destruct {

class Component;

class ComponentRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    /// Registers a type; returns true so it can initialise a static. A second name is ignored.
    static bool add(const std::string& name, Factory factory);
    /// A new component of the named type, or null when the name is unknown.
    static std::unique_ptr<Component> create(const std::string& name);
    static bool has(const std::string& name);
    static std::vector<std::string> names();
};

} // namespace destruct

#define DESTRUCT_CONCAT_INNER(a, b) a##b
#define DESTRUCT_CONCAT(a, b) DESTRUCT_CONCAT_INNER(a, b)
/// Put once in the component's .cpp file: makes the type known to templates and the console.
#define DESTRUCT_REGISTER_COMPONENT(Type)                                                                    \
    static const bool DESTRUCT_CONCAT(kRegistered_, __LINE__) =                                              \
        ::destruct::ComponentRegistry::add(Type::kTypeName, [] { return std::make_unique<Type>(); })
