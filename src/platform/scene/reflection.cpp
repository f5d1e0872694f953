// Console reflection tables.
#include "platform/scene/reflection.h"

namespace destruct {
namespace {
std::map<std::string, TypeReflection>& types() {
    static std::map<std::string, TypeReflection> t;
    return t;
}
std::map<std::string, Reflection::Owner>& owners() {
    static std::map<std::string, Reflection::Owner> o;
    return o;
}
} // namespace

TypeReflection& Reflection::type(const std::string& typeName) {
    return types()[typeName];
}

const TypeReflection* Reflection::find(const std::string& typeName) {
    auto it = types().find(typeName);
    return it == types().end() ? nullptr : &it->second;
}

void Reflection::owner(const std::string& name, const std::string& typeName,
                       std::function<Component*()> get) {
    owners()[name] = {typeName, std::move(get)};
}

const Reflection::Owner* Reflection::findOwner(const std::string& name) {
    auto it = owners().find(name);
    return it == owners().end() ? nullptr : &it->second;
}

} // namespace destruct
