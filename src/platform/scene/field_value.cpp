// Field visitors: deep read, write with reference remapping, and JSON in and out.
#include "platform/scene/field_value.h"

#include "platform/scene/component.h"
#include "platform/scene/entity.h"

#include <cmath>
#include <limits>
#include <set>

namespace destruct {
namespace {

using nlohmann::json;

// Moves a component's fields between the live object, a tree of FieldValue and JSON, with the
// component's own visitFields driving whichever visitor it is given. Reader copies fields out in
// declaration order, Writer puts such a copy back by position, and JsonApplier looks each field up
// by name. Copying runs readFields and then writeFields, export runs readFields and then toJson,
// and applyJson goes from JSON straight into the live fields. Lists and records are handled by a
// nested visitor of the same class, which inherits the reference remap or the resolver and error
// list of its parent.
class Reader final : public FieldVisitor {
  public:
    std::vector<FieldValue> out;

    void field(const char* n, bool& v) override { push(n, FieldKind::Bool).b = v; }
    void field(const char* n, int& v) override { push(n, FieldKind::Int).i = v; }
    void field(const char* n, float& v) override { push(n, FieldKind::Float).f = v; }
    void field(const char* n, std::string& v) override { push(n, FieldKind::String).s = v; }
    void field(const char* n, Vec3& v) override { push(n, FieldKind::Vec3).v = v; }
    void field(const char* n, Quat& v) override { push(n, FieldKind::Quat).q = v; }
    void field(const char* n, Color& v) override { push(n, FieldKind::Color).c = v; }
    // A handle whose target was destroyed reads as null here, so the copy never picks up a stale
    // pointer from it.
    void field(const char* n, Ref<Entity>& v) override { push(n, FieldKind::EntityRef).entity = v.get(); }
    void field(const char* n, TemplateRef& v) override { push(n, FieldKind::TemplateRef).s = v.name; }
    void componentRef(const char* n, ComponentRefAccess& v) override {
        auto& f = push(n, FieldKind::ComponentRef);
        f.component = v.get();
        f.s = v.typeName();
    }
    void list(const char* n, ListAccess& l) override {
        // This reference into `out` stays valid through the loop because elements are collected in
        // `sub.out`; pushing another field onto this reader's own `out` could reallocate it.
        auto& f = push(n, FieldKind::List);
        for (size_t i = 0; i < l.size(); ++i) {
            Reader sub;
            l.visitElement(i, sub);
            if (l.elementsAreRecords()) {
                FieldValue rec;
                rec.kind = FieldKind::Record;
                rec.items = std::move(sub.out);
                // A record element keeps its fields one level down in a nameless Record value,
                // while a plain value is stored directly in the list. Writer::list relies on the
                // same two shapes.
                f.items.push_back(std::move(rec));
            } else if (!sub.out.empty()) {
                f.items.push_back(std::move(sub.out.front()));
            }
        }
    }
    void record(const char* n, ListAccess& r) override {
        Reader sub;
        r.visitElement(0, sub);
        push(n, FieldKind::Record).items = std::move(sub.out);
    }

  private:
    FieldValue& push(const char* n, FieldKind k) {
        out.emplace_back();
        out.back().name = n;
        out.back().kind = k;
        return out.back();
    }
};

// Writes a value list back purely by position: names are ignored, so the component must visit its
// fields in the order in which they were read. A missing value or one of another kind leaves the
// field as it was. The list is held by reference and must outlive the writer.
class Writer final : public FieldVisitor {
  public:
    Writer(const std::vector<FieldValue>& values, const RefRemap* remap) : values_(values), remap_(remap) {}

    void field(const char*, bool& v) override {
        if (auto* f = next(FieldKind::Bool)) v = f->b;
    }
    void field(const char*, int& v) override {
        if (auto* f = next(FieldKind::Int)) v = f->i;
    }
    void field(const char*, float& v) override {
        if (auto* f = next(FieldKind::Float)) v = f->f;
    }
    void field(const char*, std::string& v) override {
        if (auto* f = next(FieldKind::String)) v = f->s;
    }
    void field(const char*, Vec3& v) override {
        if (auto* f = next(FieldKind::Vec3)) v = f->v;
    }
    void field(const char*, Quat& v) override {
        if (auto* f = next(FieldKind::Quat)) v = f->q;
    }
    void field(const char*, Color& v) override {
        if (auto* f = next(FieldKind::Color)) v = f->c;
    }
    void field(const char*, Ref<Entity>& v) override {
        if (auto* f = next(FieldKind::EntityRef)) v.reset(mapEntity(f->entity));
    }
    void field(const char*, TemplateRef& v) override {
        if (auto* f = next(FieldKind::TemplateRef)) v.name = f->s;
    }
    void componentRef(const char*, ComponentRefAccess& v) override {
        // Null clears the handle. A component of the wrong type is refused by `set`, and the
        // handle then keeps its old target.
        if (auto* f = next(FieldKind::ComponentRef)) v.set(mapComponent(f->component));
    }
    void list(const char*, ListAccess& l) override {
        auto* f = next(FieldKind::List);
        if (!f) return;
        // The size must be set first, since `visitElement` indexes straight into the vector.
        // Shrinking drops the surplus elements and growing adds default ones, which the loop then
        // fills.
        l.resize(f->items.size());
        for (size_t i = 0; i < f->items.size(); ++i) {
            if (l.elementsAreRecords()) {
                Writer sub(f->items[i].items, remap_);
                l.visitElement(i, sub);
            } else {
                // A plain element is visited as one unnamed field, so it is wrapped in a one-item
                // list for the nested writer to consume. `one` is declared before `sub` because
                // the writer only refers to it.
                std::vector<FieldValue> one{f->items[i]};
                Writer sub(one, remap_);
                l.visitElement(i, sub);
            }
        }
    }
    void record(const char*, ListAccess& r) override {
        auto* f = next(FieldKind::Record);
        if (!f) return;
        Writer sub(f->items, remap_);
        r.visitElement(0, sub);
    }

  private:
    // Consumes one value per visited field even when the kind differs, which keeps later fields in
    // step. With values [Int 3, Float 2.5] and two float fields, the first field is left alone and
    // the second still gets 2.5.
    const FieldValue* next(FieldKind k) {
        if (pos_ >= values_.size()) return nullptr;
        const FieldValue* f = &values_[pos_++];
        return f->kind == k ? f : nullptr;
    }
    // Targets found in the map are swapped for their clones. One that is not in the map, such as
    // an entity outside the cloned tree, is kept, so the copy refers to the same object as the
    // source. Without a map nothing is swapped.
    Entity* mapEntity(Entity* e) const {
        if (!remap_ || !e) return e;
        auto it = remap_->entities.find(e);
        return it == remap_->entities.end() ? e : it->second;
    }
    Component* mapComponent(Component* c) const {
        if (!remap_ || !c) return c;
        auto it = remap_->components.find(c);
        return it == remap_->components.end() ? c : it->second;
    }
    const std::vector<FieldValue>& values_;
    const RefRemap* remap_;
    size_t pos_ = 0;
};

// Reads an array of minN to maxN numbers and reports its length in `n`. On failure `out` may be
// partly overwritten, so callers read into a local array and assign the field only on success.
// Entries past `n` keep what the caller put there.
bool readFloats(const json& j, float* out, size_t minN, size_t maxN, size_t& n) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) return false;
    n = j.size();
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

/// Applies JSON to fields: an object of named fields, or (single mode) one value to an unnamed field.
class JsonApplier final : public FieldVisitor {
  public:
    JsonApplier(const json* obj, const json* single, const EntityResolver& resolve, std::string where,
                std::vector<std::string>& errors)
        : obj_(obj), single_(single), resolve_(resolve), where_(std::move(where)), errors_(errors) {}

    std::set<std::string> seen;

    void field(const char* n, bool& v) override {
        // Both branches are cast or evaluate to void so that the conditional can hold an
        // assignment on one side and an error report on the other. A wrong type leaves the field
        // unchanged.
        if (auto* j = value(n)) j->is_boolean() ? void(v = j->get<bool>()) : bad(n, "true or false");
    }
    void field(const char* n, int& v) override {
        if (auto* j = value(n)) {
            // Any number is read as a double first, so a whole number too large for an int is refused
            // rather than wrapped or converted out of range.
            double d = j->is_number() ? j->get<double>() : 0.5;
            // The 0.5 used for a non-number fails the `trunc` test, so it shares the error path
            // with fractions. 3.0 is accepted as 3, while 2.5 and 3000000000 are refused.
            bool whole = std::trunc(d) == d && d >= double(std::numeric_limits<int>::min()) &&
                         d <= double(std::numeric_limits<int>::max());
            if (whole)
                v = int(d);
            else
                bad(n, "a whole number");
        }
    }
    void field(const char* n, float& v) override {
        if (auto* j = value(n)) j->is_number() ? void(v = j->get<float>()) : bad(n, "a number");
    }
    void field(const char* n, std::string& v) override {
        if (auto* j = value(n)) j->is_string() ? void(v = j->get<std::string>()) : bad(n, "a string");
    }
    void field(const char* n, Vec3& v) override {
        if (auto* j = value(n)) {
            float f[3];
            size_t k;
            if (readFloats(*j, f, 3, 3, k))
                v = {f[0], f[1], f[2]};
            else
                bad(n, "[x, y, z]");
        }
    }
    void field(const char* n, Quat& v) override {
        if (auto* j = value(n)) {
            float f[4];
            size_t k;
            if (!readFloats(*j, f, 3, 4, k))
                return bad(n, "Euler angles [x, y, z] or a quaternion [x, y, z, w]");
            // The array length picks the meaning: three numbers are Euler angles, the form toJson
            // writes, and four are x, y, z, w. The four are normalized because typed values rarely
            // have exactly unit length.
            v = k == 3 ? Quat::euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.normalized();
        }
    }
    void field(const char* n, Color& v) override {
        if (auto* j = value(n)) {
            // The ones matter for alpha: [0.2, 0.4, 0.6] overwrites the first three entries and
            // leaves the colour opaque with alpha 1.
            float f[4] = {1, 1, 1, 1};
            size_t k;
            if (readFloats(*j, f, 3, 4, k))
                v = {f[0], f[1], f[2], f[3]};
            else
                bad(n, "a colour [r, g, b] or [r, g, b, a]");
        }
    }
    void field(const char* n, Ref<Entity>& v) override {
        if (auto* j = value(n)) {
            if (j->is_null()) return v.reset();
            if (!j->is_string()) return bad(n, "an entity path");
            // An empty std::function would throw when called, so having no resolver is treated as
            // finding no entity and gives an ordinary error message.
            Entity* e = resolve_ ? resolve_(j->get<std::string>()) : nullptr;
            if (!e) return fail(n, "refers to no entity \"" + j->get<std::string>() + "\"");
            v.reset(e);
        }
    }
    void field(const char* n, TemplateRef& v) override {
        if (auto* j = value(n)) {
            if (j->is_null())
                v.name.clear();
            else if (j->is_string())
                v.name = j->get<std::string>();
            else
                bad(n, "a template name");
        }
    }
    // JSON names an entity, not a component, so the path is resolved first and the first component
    // of the handle's type on that entity is taken. Null clears the handle, and each failure
    // leaves the old target in place.
    void componentRef(const char* n, ComponentRefAccess& v) override {
        auto* j = value(n);
        if (!j) return;
        if (j->is_null()) {
            v.set(nullptr);
            return;
        }
        if (!j->is_string()) return bad(n, "an entity path");
        Entity* e = resolve_ ? resolve_(j->get<std::string>()) : nullptr;
        if (!e) return fail(n, "refers to no entity \"" + j->get<std::string>() + "\"");
        Component* c = v.findOn(*e);
        if (!c) return fail(n, std::string("refers to an entity without a ") + v.typeName());
        v.set(c);
    }
    void list(const char* n, ListAccess& l) override {
        auto* j = value(n);
        if (!j) return;
        if (!j->is_array()) return bad(n, "a list");
        // Elements that survive the resize keep their current values, so a record that omits a
        // field, or an element that is refused, retains what was there. Newly added elements start
        // from their defaults.
        l.resize(j->size());
        for (size_t i = 0; i < j->size(); ++i) {
            std::string at = where_ + "." + n + "[" + std::to_string(i) + "]";
            const json& item = (*j)[i];
            if (l.elementsAreRecords()) {
                if (!item.is_object()) {
                    errors_.push_back(at + ": expected an object");
                    // A bad element is reported and skipped, so the remaining ones are still
                    // applied and their errors gathered in the same pass.
                    continue;
                }
                JsonApplier sub(&item, nullptr, resolve_, at, errors_);
                l.visitElement(i, sub);
                sub.reportUnknown();
            } else {
                JsonApplier sub(nullptr, &item, resolve_, at, errors_);
                l.visitElement(i, sub);
            }
        }
    }
    void record(const char* n, ListAccess& r) override {
        auto* j = value(n);
        if (!j) return;
        if (!j->is_object()) return bad(n, "an object");
        JsonApplier sub(j, nullptr, resolve_, where_ + "." + n, errors_);
        r.visitElement(0, sub);
        sub.reportUnknown();
    }

    // Must run after the fields were visited, because `seen` then holds every declared name and
    // any other key is unknown. The key "type" is let through without being a field. In single
    // mode there is no object to check.
    void reportUnknown() {
        if (!obj_) return;
        for (auto& [k, val] : obj_->items())
            if (k != "type" && !seen.count(k)) errors_.push_back(where_ + "." + k + ": unknown field");
    }

  private:
    // Returns null when the key is absent, which leaves the field untouched, but a pointer to a
    // JSON null when null was written, which clears a reference and is an error for a number. The
    // name is recorded before the lookup, so `seen` lists declared fields whether present or not.
    const json* value(const char* n) {
        if (single_) return single_;
        seen.insert(n);
        auto it = obj_->find(n);
        return it == obj_->end() ? nullptr : &*it;
    }
    void bad(const char* n, const std::string& expected) { fail(n, "expected " + expected); }
    // In single mode `where_` already ends in the element's index and the field name is empty, so
    // the name is left out. This gives "door.speeds[2]: expected a number" for an element and
    // "door.speed: expected a number" for a named field.
    void fail(const char* n, const std::string& msg) {
        errors_.push_back(single_ ? where_ + ": " + msg : where_ + "." + n + ": " + msg);
    }

    const json* obj_;
    const json* single_;
    const EntityResolver& resolve_;
    std::string where_;
    std::vector<std::string>& errors_;
};

} // namespace

std::vector<FieldValue> readFields(Component& c) {
    Reader r;
    c.visitFields(r);
    // The move is explicit because a member of a local object is not moved automatically on
    // return, and the whole tree would be copied.
    return std::move(r.out);
}

void writeFields(Component& c, const std::vector<FieldValue>& values, const RefRemap* remap) {
    Writer w(values, remap);
    c.visitFields(w);
}

json toJson(const FieldValue& v, const EntityNamer& namer) {
    switch (v.kind) {
    case FieldKind::Bool:
        return v.b;
    case FieldKind::Int:
        return v.i;
    case FieldKind::Float:
        return v.f;
    case FieldKind::String:
        return v.s;
    case FieldKind::Vec3:
        return json::array({v.v.x, v.v.y, v.v.z});
    case FieldKind::Quat: {
        Vec3 e = v.q.eulerAngles();
        return json::array({e.x, e.y, e.z});
    }
    case FieldKind::Color:
        return json::array({v.c.r, v.c.g, v.c.b, v.c.a});
    case FieldKind::EntityRef:
        return v.entity ? namer(v.entity) : json();
    case FieldKind::ComponentRef:
        // Only the owning entity is written; the component type comes from the handle when the
        // path is read back.
        return v.component ? namer(&v.component->entity()) : json();
    case FieldKind::TemplateRef:
        return v.s.empty() ? json() : json(v.s);
    case FieldKind::List: {
        json a = json::array();
        for (auto& item : v.items)
            a.push_back(toJson(item, namer));
        return a;
    }
    case FieldKind::Record: {
        json o = json::object();
        for (auto& item : v.items)
            o[item.name] = toJson(item, namer);
        return o;
    }
    }
    return {};
}

// Errors do not stop or undo anything: each valid field is applied and each problem adds a
// message. Fields absent from the object keep their values.
std::vector<std::string> applyJson(Component& c, const json& fields, const EntityResolver& resolve,
                                   const std::string& where) {
    std::vector<std::string> errors;
    if (!fields.is_object()) return {where + ": expected an object of fields"};
    JsonApplier a(&fields, nullptr, resolve, where, errors);
    c.visitFields(a);
    a.reportUnknown();
    return errors;
}

bool getFieldJson(Component& c, const std::string& name, json& out, const EntityNamer& namer) {
    // Reads all fields but compares only top-level names, so a list or record is returned whole.
    for (auto& f : readFields(c)) {
        if (f.name == name) {
            out = toJson(f, namer);
            return true;
        }
    }
    return false;
}

std::string setFieldJson(Component& c, const std::string& name, const json& value,
                         const EntityResolver& resolve) {
    bool known = false;
    for (auto& f : readFields(c))
        known = known || f.name == name;
    // Checked up front because applyJson ignores the key "type"; without this, setting a field of
    // that name on a component that has none would appear to succeed.
    if (!known) return std::string("no field ") + c.typeName() + "." + name;
    // Wrapping the value in an object with one key reuses applyJson and leaves the other fields
    // alone.
    json obj = json::object();
    obj[name] = value;
    auto errors = applyJson(c, obj, resolve, c.typeName());
    return errors.empty() ? std::string() : errors.front();
}

} // namespace destruct
