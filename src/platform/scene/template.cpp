// Template loading from JSON files and the template library.
#include "platform/scene/template.h"

#include "platform/core/file_walk.h"
#include "platform/core/text_file.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/field_value.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace destruct {

using nlohmann::json;
namespace fs = std::filesystem;

// Turns JSON text into prototype entity trees and keeps them by name. Loading has two passes:
// buildEntity creates the whole tree and queues each component's fields, then loadText applies the
// queue, so a field can refer to an entity that appears later in the text. A template enters the
// library only if neither pass reported a problem. References between templates are looked up by
// name and checked separately, because the template they name may be loaded later.
const Template* TemplateRef::get() const {
    return name.empty() ? nullptr : TemplateLibrary::global().find(name);
}

Template::Template(std::string name) : name_(std::move(name)) {}

// A parent has to exist before createEntity can be given it, so it sits earlier in the list than
// its children. Popping from the back therefore meets children first; a vector's own destructor
// promises no such order.
Template::~Template() {
    // Children before parents, components with their entity.
    while (!entities_.empty())
        entities_.pop_back();
}

Entity* Template::createEntity(std::string name, Entity* parent) {
    // Prototype ids count down from -1: the third entity sees a size of 2 and gets -3. Scene ids
    // start at 1, so the two ranges stay apart.
    entities_.push_back(std::make_unique<Entity>(nullptr, this, -int(entities_.size()) - 1, std::move(name)));
    Entity* e = entities_.back().get();
    // The local pose is kept when parenting. Only the first parentless entity becomes the root; a
    // later one would be owned here but not reachable through root().
    if (parent)
        e->transform().setParent(parent, false);
    else if (!root_)
        root_ = e;
    return e;
}

namespace {

// A component whose fields wait for the second pass. `fields` points into the parsed document, so
// that document must outlive the queue.
struct PendingFields {
    Component* component;
    const json* fields;
    std::string where;
};

// Far deeper than any designer's hierarchy, far shallower than the stack that walking it takes.
constexpr int kMaxDepth = 100;

// Accepts only an array of exactly `n` numbers. On failure `out` may be partly written: [1, "a",
// 3] stores the 1 and then returns false, so use `out` only after true.
bool readVec(const json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// Problems are collected and building goes on where it can, so one load reports as many as
// possible. `path` is only for messages and is empty at the root.
void buildEntity(Template& t, const json& j, Entity* parent, const std::string& file, const std::string& path,
                 std::vector<PendingFields>& pending, std::vector<std::string>& errors, int depth = 0) {
    std::string where = file + ": " + (path.empty() ? "<root>" : path);
    // The root is at depth 0, so depth 100 is still built and depth 101 is refused, along with
    // everything below it.
    if (depth > kMaxDepth) {
        errors.push_back(where + ": children nested more than " + std::to_string(kMaxDepth) + " levels deep");
        return;
    }
    if (!j.is_object()) {
        errors.push_back(where + ": expected an entity object");
        return;
    }
    std::string name = parent ? "Entity" : t.name();
    if (j.contains("name")) {
        if (j["name"].is_string())
            name = j["name"].get<std::string>();
        else
            errors.push_back(where + ".name: expected a string");
    }
    Entity* e = t.createEntity(name, parent);
    static const char* known[] = {"name",     "tag",   "layer",      "active",  "position",
                                  "rotation", "scale", "components", "children"};
    // An unknown key counts as an error, so a misspelt field name stops the template from loading
    // instead of being silently ignored.
    for (auto& [k, v] : j.items())
        if (std::find(std::begin(known), std::end(known), k) == std::end(known))
            errors.push_back(where + "." + k + ": unknown entity field");
    if (j.contains("tag")) {
        if (j["tag"].is_string())
            e->setTag(j["tag"].get<std::string>());
        else
            errors.push_back(where + ".tag: expected a string");
    }
    if (j.contains("layer")) {
        if (j["layer"].is_number_integer() && j["layer"].get<int>() >= 0 && j["layer"].get<int>() <= 31)
            e->setLayer(j["layer"].get<int>());
        else
            errors.push_back(where + ".layer: expected a whole number 0 to 31");
    }
    if (j.contains("active")) {
        if (j["active"].is_boolean())
            e->setActive(j["active"].get<bool>());
        else
            errors.push_back(where + ".active: expected true or false");
    }
    float v[4];
    if (j.contains("position")) {
        if (readVec(j["position"], v, 3))
            e->transform().setLocalPosition({v[0], v[1], v[2]});
        else
            errors.push_back(where + ".position: expected [x, y, z]");
    }
    if (j.contains("rotation")) {
        // The array's length picks the form: three numbers are Euler angles, four are the
        // quaternion's components in Quat's own order.
        if (readVec(j["rotation"], v, 3))
            e->transform().setLocalRotation(Quat::euler(v[0], v[1], v[2]));
        else if (readVec(j["rotation"], v, 4))
            e->transform().setLocalRotation(Quat{v[0], v[1], v[2], v[3]});
        else
            errors.push_back(where + ".rotation: expected Euler angles [x, y, z]");
    }
    if (j.contains("scale")) {
        if (readVec(j["scale"], v, 3))
            e->transform().setLocalScale({v[0], v[1], v[2]});
        else
            errors.push_back(where + ".scale: expected [x, y, z]");
    }
    if (j.contains("components")) {
        const json& comps = j["components"];
        if (!comps.is_array()) errors.push_back(where + ".components: expected a list");
        // The array test is repeated in the condition because size() of a JSON object counts its
        // members, and indexing an object by number is an error.
        for (size_t i = 0; comps.is_array() && i < comps.size(); ++i) {
            const json& c = comps[i];
            std::string cw = where + ".components[" + std::to_string(i) + "]";
            // A component with a field of its own called "type" names its kind under "component" instead.
            const char* kindKey = c.is_object() && c.contains("component") ? "component" : "type";
            if (!c.is_object() || !c.contains(kindKey) || !c[kindKey].is_string()) {
                errors.push_back(cw + ": expected an object with a \"type\"");
                continue;
            }
            std::string type = c[kindKey].get<std::string>();
            auto comp = ComponentRegistry::create(type);
            if (!comp) {
                errors.push_back(cw + ": unknown component \"" + type + "\"");
                continue;
            }
            Component* raw = e->addComponent(std::move(comp));
            pending.push_back({raw, &c, where + ":" + type});
        }
    }
    if (j.contains("children")) {
        const json& ch = j["children"];
        if (!ch.is_array()) errors.push_back(where + ".children: expected a list");
        for (size_t i = 0; ch.is_array() && i < ch.size(); ++i) {
            const json& c = ch[i];
            // Uses the same fallback as the child's own call, so the path in messages matches the
            // name the child gets.
            std::string childName = c.is_object() && c.contains("name") && c["name"].is_string()
                                        ? c["name"].get<std::string>()
                                        : "Entity";
            buildEntity(t, ch[i], e, file, path.empty() ? childName : path + "/" + childName, pending, errors,
                        depth + 1);
        }
    }
}

// Descends into lists and records, so nested references are found too. An empty reference means no
// template and is skipped.
void collectTemplateRefs(const std::vector<FieldValue>& values, std::vector<std::string>& out) {
    for (auto& v : values) {
        if (v.kind == FieldKind::TemplateRef && !v.s.empty()) out.push_back(v.s);
        if (v.kind == FieldKind::List || v.kind == FieldKind::Record) collectTemplateRefs(v.items, out);
    }
}

void collectEntities(Entity& e, std::vector<Entity*>& out) {
    out.push_back(&e);
    for (Entity* c : e.transform().children())
        collectEntities(*c, out);
}

} // namespace

TemplateLibrary& TemplateLibrary::global() {
    static TemplateLibrary lib;
    return lib;
}

std::vector<std::string> TemplateLibrary::loadText(const std::string& name, const std::string& text,
                                                   const std::string& file) {
    // The flags turn exceptions off, giving a discarded value for malformed text, and let the JSON
    // contain comments.
    json j = json::parse(text, nullptr, false, true);
    if (j.is_discarded()) return {file + ": not valid JSON"};
    auto t = std::make_unique<Template>(name);
    std::vector<PendingFields> pending;
    std::vector<std::string> errors;
    buildEntity(*t, j, nullptr, file, "", pending, errors);
    // Must come before root() is used: if the top-level value was not an object, no root entity
    // was made.
    if (!errors.empty()) return errors;
    Entity& root = t->root();
    EntityResolver resolve = [&root](const std::string& p) -> Entity* {
        return (p.empty() || p == ".") ? &root : root.find(p);
    };
    for (auto& p : pending) {
        // Works on a copy because the kind key has to go before the fields are applied. With
        // {"component": "A", "type": "b"} only "component" is erased, and "type" remains as an
        // ordinary field.
        json fields = *p.fields;
        fields.erase(fields.contains("component") ? "component" : "type");
        auto e = applyJson(*p.component, fields, resolve, p.where);
        errors.insert(errors.end(), e.begin(), e.end());
    }
    // After a failed load, an older template of the same name stays in place.
    if (errors.empty()) add(std::move(t));
    return errors;
}

std::vector<std::string> TemplateLibrary::loadDirectory(const std::string& dir) {
    std::vector<std::string> errors;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return {dir + ": no such template directory"};
    for (auto& f : listFiles(dir, ".json", errors)) {
        std::string name = f.lexically_relative(dir).replace_extension("").generic_string();
        auto e = loadText(name, readTextFile(f.string()).value_or(""), f.generic_string());
        errors.insert(errors.end(), e.begin(), e.end());
    }
    // Runs once every file has been tried, so load order doesn't matter and templates may refer to
    // each other. A bad reference is reported, but the template holding it stays loaded.
    auto refs = checkReferences();
    errors.insert(errors.end(), refs.begin(), refs.end());
    return errors;
}

std::vector<std::string> TemplateLibrary::checkReferences() const {
    std::vector<std::string> errors;
    for (auto& [name, t] : templates_) {
        std::vector<Entity*> all;
        collectEntities(t->root(), all);
        for (Entity* e : all) {
            for (auto& c : e->components()) {
                std::vector<std::string> refs;
                collectTemplateRefs(readFields(*c), refs);
                for (auto& r : refs)
                    if (!find(r))
                        errors.push_back(name + ": " + e->path() + ":" + c->typeName() +
                                         ": unknown template \"" + r + "\"");
            }
        }
    }
    return errors;
}

// The library keeps ownership; the pointer dies when a template of the same name is added or the
// library is cleared.
Template* TemplateLibrary::find(const std::string& name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

// Assigning to the slot destroys any previous template of that name, along with its prototype
// entities.
Template& TemplateLibrary::add(std::unique_ptr<Template> t) {
    auto& slot = templates_[t->name()];
    slot = std::move(t);
    return *slot;
}

// Names come out sorted, as the map is ordered by key.
std::vector<std::string> TemplateLibrary::names() const {
    std::vector<std::string> out;
    for (auto& [n, t] : templates_)
        out.push_back(n);
    return out;
}

} // namespace destruct
