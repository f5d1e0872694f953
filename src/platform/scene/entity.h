// Entity: a node of the scene graph with a transform, name, tag, layer, active flag and components.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/transform.h"

#include <memory>
#include <string>
#include <vector>

namespace destruct {

class Scene;
class Template;

class Entity : public Object {
  public:
    /// Made by Scene::createEntity (live) or Template::createEntity (prototype); never directly.
    Entity(Scene* scene, Template* owner, int id, std::string name);
    ~Entity() override;

    int id() const { return id_; }
    Scene* scene() const { return scene_; }
    /// The template this prototype belongs to; null for live entities.
    Template* prototypeOf() const { return template_; }
    bool isPrototype() const { return template_ != nullptr; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(const std::string& tag);
    int layer() const { return layer_; }
    /// Layers are 0..31; other values are clamped.
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    /// Active in the scene: this and every ancestor active (always false on prototypes).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    /// Removal was requested; the entity is still readable until the end of the frame.
    bool destroying() const { return destroying_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    /// Attaches a new component. On an active entity of a live scene its activation runs before return.
    template <class T> T* add() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        addComponent(std::move(c));
        return raw;
    }
    Component* addComponent(std::unique_ptr<Component> c);

    /// First component of type T (including subclasses), or null. Components whose removal was
    /// requested are still found until the end of the frame.
    template <class T> T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// First T on this entity or a descendant, depth first; inactive ones only when asked.
    template <class T> T* getInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_ && !isPrototype()) return nullptr;
        if (T* t = get<T>()) return t;
        for (Entity* ch : transform_.children())
            if (T* t = ch->getInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getAllInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    /// First T on this entity or an ancestor.
    template <class T> T* getInParent() {
        for (Entity* e = this; e; e = e->transform_.parent())
            if (T* t = e->get<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// The descendant at a '/'-separated path of names ("" is this entity), or null.
    Entity* find(const std::string& path);
    /// Names from the root down to this entity, joined by '/'.
    std::string path() const;

  private:
    friend class Scene;
    friend class Transform;
    friend class Template;
    template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive) {
        if (!includeInactive && !activeInHierarchy_ && !isPrototype()) return;
        for (auto* t : getAll<T>())
            out.push_back(t);
        for (Entity* ch : transform_.children())
            ch->collectInChildren<T>(out, includeInactive);
    }

    Scene* scene_;
    Template* template_;
    int id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace destruct
