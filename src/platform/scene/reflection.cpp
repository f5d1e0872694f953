// Console reflection tables.
#include "platform/scene/reflection.h"

#include "platform/scene/scene.h"

namespace destruct {
namespace {
// Keeps two process-wide name tables, one of type reflections and one of console owners, each
// built on first use so that registration can run during static initialisation, and turns "@id"
// words into entities of the current scene.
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

Entity* consoleEntity(const std::string& word) {
    int id = 0;
    Scene* s = Scene::current();
    // "@12" looks up id 12; "12" or a bare "@" leaves id at 0, which ends in the throw below,
    // while "@x" already throws inside parseArg.
    if (word.size() > 1 && word[0] == '@') id = detail::parseArg<int>(word.substr(1));
    Entity* e = s && id > 0 ? s->findById(id) : nullptr;
    if (!e) throw ConsoleError("no entity " + word);
    return e;
}

const Reflection::Owner* Reflection::findOwner(const std::string& name) {
    auto it = owners().find(name);
    return it == owners().end() ? nullptr : &it->second;
}

} // namespace destruct
