// The editor's catalogues: blocks, items and the block material table, read from assets/builder.
#include "builder/build_catalogue.h"

#include "platform/core/text_file.h"
#include "platform/render/material_library.h"
#include "platform/scene/entity.h"
#include "platform/scene/template.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace destruct {

// Turns the catalogue JSON into the lists of blocks, items and materials the editor offers. load
// reads the file and passes its text to loadText, which runs readList once per list; a function
// per entry type fills one entry through the shared Reader. Problems collect in one error vector
// instead of stopping the read, and load finally looks for the icon file of each entry that was
// kept. The visitFields methods present the entries' members by name to a field visitor.
void BuildObject::visitFields(FieldVisitor& v) {
    v.field("sprite", sprite);
    v.field("edit_prefab", edit_prefab);
    v.field("game_prefab", game_prefab);
    v.field("offsetX", offsetX);
    v.field("offsetZ", offsetZ);
    v.field("YnormalOffset", YnormalOffset);
    v.field("rotoffsetX", rotoffsetX);
    v.field("rotoffsetZ", rotoffsetZ);
}

void InventoryItem::visitFields(FieldVisitor& v) {
    v.field("sprite", sprite);
    v.field("prefab", prefab);
    v.field("editor_prefab", editor_prefab);
    v.field("resetTo", resetTo);
    v.field("material", material);
    v.field("texture", texture);
    v.field("height", height);
}

void BuildMaterial::visitFields(FieldVisitor& v) {
    v.field("material", material);
    v.field("sprite", sprite);
}

// The instance is created on the first call and shared by later callers; its lists stay empty
// until a load fills them.
BuildCatalogue& BuildCatalogue::global() {
    static BuildCatalogue c;
    return c;
}

namespace {

using nlohmann::json;

// Checks and reads single fields, recording each problem under the entry being read. It holds
// references to loadText's arguments and error vector, so it must not outlive that call. readList
// sets `where` before each entry.
struct Reader {
    const std::string& file;
    const TemplateLibrary& templates;
    std::vector<std::string>& errors;
    std::string where;

    bool fail(const std::string& field, const std::string& what) {
        errors.push_back(file + ": " + where + "." + field + ": " + what);
        return false;
    }
    bool text(const json& j, const char* field, std::string& out, bool required = true) {
        // An absent optional field counts as success and leaves `out` at its default. A field that
        // is present but not a string is an error even when optional.
        if (!j.contains(field)) return required ? fail(field, "missing") : true;
        if (!j[field].is_string()) return fail(field, "not a string");
        out = j[field].get<std::string>();
        return true;
    }
    bool number(const json& j, const char* field, float& out) {
        if (!j.contains(field)) return fail(field, "missing");
        if (!j[field].is_number()) return fail(field, "not a number");
        out = j[field].get<float>();
        return true;
    }
    /// A template that must exist and, when `tag` is given, carry that tag on its root.
    bool prefab(const json& j, const char* field, TemplateRef& out, const char* tag = nullptr) {
        // The name is stored in `out` before the template is looked up, so `out` may hold an
        // unknown name after a failure; readList then drops the whole entry.
        if (!text(j, field, out.name)) return false;
        const Template* t = templates.find(out.name);
        if (!t) return fail(field, "template \"" + out.name + "\" is not loaded");
        if (tag && t->root().tag() != tag)
            return fail(field, "template \"" + out.name + "\" is tagged \"" + t->root().tag() + "\", not \"" +
                                   tag + "\"");
        return true;
    }
};

bool readBlock(Reader& r, const json& j, BuildObject& b) {
    bool ok = r.text(j, "sprite", b.sprite);
    // The call stands before `&& ok` on purpose: with `ok` first, an earlier failure would
    // short-circuit it and the later faulty fields would go unreported.
    ok = r.prefab(j, "edit_prefab", b.edit_prefab, "wall") && ok;
    // Play versions carry the editor's tags, so that a restart or a return to editing clears them.
    ok = r.prefab(j, "game_prefab", b.game_prefab, "wall") && ok;
    // Each JSON name is paired with a pointer to the member it fills. All five numbers are
    // required, even though the struct has defaults for them.
    for (auto [name, field] : {std::pair{"offsetX", &b.offsetX},
                               {"offsetZ", &b.offsetZ},
                               {"YnormalOffset", &b.YnormalOffset},
                               {"rotoffsetX", &b.rotoffsetX},
                               {"rotoffsetZ", &b.rotoffsetZ}})
        ok = r.number(j, name, *field) && ok;
    // Tested only once every field has been read, so defaults are not judged in place of missing
    // values. The two rotation shifts are left out of the test and may be zero or negative. The
    // message is filed under offsetX whichever of the three is at fault.
    if (ok && (b.offsetX <= 0 || b.offsetZ <= 0 || b.YnormalOffset <= 0))
        ok = r.fail("offsetX", "offsetX, offsetZ and YnormalOffset must be above 0");
    return ok;
}

bool readItem(Reader& r, const json& j, InventoryItem& it) {
    bool ok = r.text(j, "sprite", it.sprite);
    ok = r.prefab(j, "prefab", it.prefab) && ok;
    ok = r.prefab(j, "editor_prefab", it.editor_prefab, "cwall") && ok;
    ok = r.prefab(j, "resetTo", it.resetTo, "cwall") && ok;
    ok = r.text(j, "material", it.material, false) && ok;
    ok = r.text(j, "texture", it.texture, false) && ok;
    ok = r.number(j, "height", it.height) && ok;
    return ok;
}

template <class T, class Fn>
void readList(Reader& r, const json& root, const char* name, std::vector<T>& out, Fn read) {
    // Cleared before the checks, so a reload replaces the old entries and a missing list leaves
    // none behind.
    out.clear();
    if (!root.contains(name) || !root[name].is_array() || root[name].empty()) {
        r.where = "";
        r.errors.push_back(r.file + ": " + name + ": missing or empty list");
        return;
    }
    for (size_t i = 0; i < root[name].size(); ++i) {
        r.where = std::string(name) + "[" + std::to_string(i) + "]";
        T entry;
        // Only entries that passed are kept, and they close ranks: if entry 1 of three fails, the
        // file's entry 2 is stored at index 1.
        if (read(r, root[name][i], entry)) out.push_back(std::move(entry));
    }
}

} // namespace

std::vector<std::string> BuildCatalogue::loadText(const std::string& text, const std::string& file,
                                                  const TemplateLibrary& templates,
                                                  const MaterialLibrary& library) {
    std::vector<std::string> errors;
    // With exceptions switched off, malformed text gives a discarded value instead of a throw. The
    // early return below then leaves the three lists as they were.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        errors.push_back(file + ": not a JSON object");
        return errors;
    }
    Reader r{file, templates, errors, ""};
    readList(r, root, "blocks", blocks, readBlock);
    readList(r, root, "items", items, readItem);
    readList(r, root, "materials", materials, [&library](Reader& rd, const json& j, BuildMaterial& m) {
        // Here `&&` does stop at the first failure, so a material entry reports at most one
        // problem.
        bool ok = rd.text(j, "material", m.material) && rd.text(j, "sprite", m.sprite);
        if (ok && !library.find(m.material))
            ok = rd.fail("material", "material \"" + m.material + "\" is not in the material library");
        return ok;
    });
    return errors;
}

std::vector<std::string> BuildCatalogue::load(const std::string& assetsDir, const TemplateLibrary& templates,
                                              const MaterialLibrary& library) {
    const std::string file = assetsDir + "/builder/catalogue.json";
    std::optional<std::string> text = readTextFile(file);
    if (!text) return {file + ": cannot be read"};
    std::vector<std::string> errors = loadText(*text, file, templates, library);
    // The inventory icons are rendered from the templates by `./dev icons`; a missing one is reported.
    auto checkIcon = [&](const std::string& where, const std::string& sprite) {
        // The sprite is a path below assetsDir without its extension: "icons/a" is looked up as
        // assetsDir/icons/a.png. A missing icon is only reported; the entry stays in its list.
        if (!std::filesystem::is_regular_file(assetsDir + "/" + sprite + ".png"))
            errors.push_back(file + ": " + where + ".sprite: no icon file " + sprite +
                             ".png (./dev icons renders it)");
    };
    for (size_t i = 0; i < blocks.size(); ++i)
        checkIcon("blocks[" + std::to_string(i) + "]", blocks[i].sprite);
    for (size_t i = 0; i < items.size(); ++i)
        checkIcon("items[" + std::to_string(i) + "]", items[i].sprite);
    for (size_t i = 0; i < materials.size(); ++i)
        checkIcon("materials[" + std::to_string(i) + "]", materials[i].sprite);
    return errors;
}

} // namespace destruct
