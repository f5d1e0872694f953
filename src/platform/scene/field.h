// Designer fields: each component declares its fields once through a FieldVisitor; loading from JSON,
// cloning with reference remapping, console get/set and debug display all walk that one declaration.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/object.h"

#include <memory>
#include <string>
#include <vector>

namespace destruct {

class Entity;
class Component;
class Template;
class FieldVisitor;

/// A reference to a template by its asset name ("blocks/stone_cube"); resolved through the library.
struct TemplateRef {
    std::string name;
    /// The template, or null when the name is empty or unknown. Valid while the library keeps it.
    const Template* get() const;
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const TemplateRef&) const = default;
};

/// Type-erased view of a `Ref<T>` to a component type, so visitors can read, check and set it.
class ComponentRefAccess {
  public:
    virtual ~ComponentRefAccess() = default;
    virtual Component* get() const = 0;
    /// Sets the handle if `c` is of the handle's type (null clears); false when the type is wrong.
    virtual bool set(Component* c) = 0;
    /// The first component on `e` that fits the handle's type, or null.
    virtual Component* findOn(Entity& e) const = 0;
    /// Name of the component type the handle holds, for messages.
    virtual const char* typeName() const = 0;
};

/// Type-erased view of a list field (a std::vector of values or records).
class ListAccess {
  public:
    virtual ~ListAccess() = default;
    virtual size_t size() const = 0;
    virtual void resize(size_t n) = 0;
    /// Visits element i as one unnamed field (values) or as its own fields (records).
    virtual void visitElement(size_t i, FieldVisitor& v) = 0;
    /// True when elements are records with fields of their own.
    virtual bool elementsAreRecords() const = 0;
};

/// A plain struct with fields of its own, as an element or a nested field.
template <class T>
concept FieldRecord = requires(T t, FieldVisitor& v) {
    t.visitFields(v);
};

// Entity is ruled out first so that a header holding only its declaration never asks whether the
// incomplete Entity derives from Component (clang, unlike gcc, rejects that question).
template <class T>
concept ComponentType = !std::is_same_v<T, Entity> && std::is_base_of_v<Component, T>;

class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;
    virtual void field(const char* name, bool& v) = 0;
    virtual void field(const char* name, int& v) = 0;
    virtual void field(const char* name, float& v) = 0;
    virtual void field(const char* name, std::string& v) = 0;
    virtual void field(const char* name, Vec3& v) = 0;
    virtual void field(const char* name, Quat& v) = 0;
    virtual void field(const char* name, Color& v) = 0;
    virtual void field(const char* name, Ref<Entity>& v) = 0;
    virtual void field(const char* name, TemplateRef& v) = 0;
    virtual void componentRef(const char* name, ComponentRefAccess& v) = 0;
    virtual void list(const char* name, ListAccess& v) = 0;
    /// A nested record: the visitor may descend with `visitFields` on it.
    virtual void record(const char* name, ListAccess& single) = 0;

    template <ComponentType T> void field(const char* name, Ref<T>& v);
    template <class T> void field(const char* name, std::vector<T>& v);
    template <FieldRecord T> void field(const char* name, T& v);
};

namespace detail {

/// The first component on `e` (not being removed) that `fits`; defined with Entity.
Component* findComponent(Entity& e, bool (*fits)(Component*));

template <class T> class TypedComponentRef final : public ComponentRefAccess {
  public:
    explicit TypedComponentRef(Ref<T>& r) : ref_(r) {}
    Component* get() const override { return ref_.get(); }
    bool set(Component* c) override {
        if (!c) {
            ref_.reset();
            return true;
        }
        T* t = dynamic_cast<T*>(c);
        if (!t) return false;
        ref_.reset(t);
        return true;
    }
    Component* findOn(Entity& e) const override {
        return findComponent(e, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
    }
    const char* typeName() const override { return T::kTypeName; }

  private:
    Ref<T>& ref_;
};

template <class T> class VectorAccess final : public ListAccess {
  public:
    explicit VectorAccess(std::vector<T>& v) : v_(v) {}
    size_t size() const override { return v_.size(); }
    void resize(size_t n) override { v_.resize(n); }
    void visitElement(size_t i, FieldVisitor& v) override {
        if constexpr (FieldRecord<T>) {
            v_[i].visitFields(v);
        } else if constexpr (std::is_same_v<T, bool>) {
            // std::vector<bool> hands out proxies; go through a real bool.
            bool b = v_[i];
            v.field("", b);
            v_[i] = b;
        } else {
            v.field("", v_[i]);
        }
    }
    bool elementsAreRecords() const override { return FieldRecord<T>; }

  private:
    std::vector<T>& v_;
};

template <FieldRecord T> class SingleRecordAccess final : public ListAccess {
  public:
    explicit SingleRecordAccess(T& r) : r_(r) {}
    size_t size() const override { return 1; }
    void resize(size_t) override {}
    void visitElement(size_t, FieldVisitor& v) override { r_.visitFields(v); }
    bool elementsAreRecords() const override { return true; }

  private:
    T& r_;
};

} // namespace detail

template <ComponentType T> void FieldVisitor::field(const char* name, Ref<T>& v) {
    detail::TypedComponentRef<T> access(v);
    componentRef(name, access);
}

template <class T> void FieldVisitor::field(const char* name, std::vector<T>& v) {
    detail::VectorAccess<T> access(v);
    list(name, access);
}

template <FieldRecord T> void FieldVisitor::field(const char* name, T& v) {
    detail::SingleRecordAccess<T> access(v);
    record(name, access);
}

} // namespace destruct
