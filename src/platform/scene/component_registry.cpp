// Component type registry.
#include "platform/scene/component_registry.h"

#include "platform/scene/component.h"

#include <map>

namespace destruct {
namespace {
// Maps component names to factories. The map is a function-local static, built on first use,
// because registrations run during static initialisation, when a namespace-scope map in this file
// might not exist yet.
std::map<std::string, ComponentRegistry::Factory>& table() {
    static std::map<std::string, ComponentRegistry::Factory> t;
    return t;
}
} // namespace

bool ComponentRegistry::add(const std::string& name, Factory factory) {
    // An existing entry stays, and the result is true even then.
    table().emplace(name, std::move(factory));
    return true;
}

std::unique_ptr<Component> ComponentRegistry::create(const std::string& name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : it->second();
}

bool ComponentRegistry::has(const std::string& name) {
    return table().count(name) != 0;
}

std::vector<std::string> ComponentRegistry::names() {
    std::vector<std::string> out;
    for (auto& [n, f] : table())
        out.push_back(n);
    return out;
}

} // namespace destruct
