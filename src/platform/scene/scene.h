// Scene: owns the live entities, runs the frame loop and the component lifecycle, sweeps removals.
#pragma once

#include "platform/core/time.h"
#include "platform/scene/entity.h"
#include "platform/scene/routine.h"

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace destruct {

class Template;
class Scene;

/// An engine service driven by the frame loop (input, physics, audio, renderer). Owned by the scene.
class SceneSystem {
  public:
    virtual ~SceneSystem() = default;
    /// Order among systems in each phase; lower runs first.
    virtual int order() const { return 0; }
    /// Start of the frame, before physics: input is read here.
    virtual void beginFrame(Scene&) {}
    /// One physics step of `dt` game seconds, followed by its events.
    virtual void fixedStep(Scene&, float) {}
    /// After the per-frame steps and routines, before the end-of-frame routines.
    virtual void render(Scene&) {}
    /// Extra statistics for the console's `stat`, as "name": number pairs.
    virtual void addStats(std::map<std::string, double>&) const {}
};

class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// A new active entity under `parent` (null: a root). Owned by the scene.
    Entity* createEntity(std::string name, Entity* parent = nullptr);
    /// Clones a template at a world pose, under `parent` if given; activation runs before return.
    Entity* instantiate(const Template& t, Vec3 position, Quat rotation, Entity* parent = nullptr);
    /// Requests removal at the end of the frame, children included; readable until then.
    void destroy(Entity* e);
    void destroy(Component* c);

    Entity* findById(int id) const;
    /// The entity at a '/'-separated path of names from the roots, or null.
    Entity* findByPath(const std::string& path) const;
    /// Active entities with the tag, in creation order. Valid until the next removal sweep.
    std::vector<Entity*> findWithTag(const std::string& tag) const;
    int countWithTag(const std::string& tag) const;
    const std::vector<Entity*>& roots() const { return roots_; }
    size_t entityCount() const { return entities_.size(); }

    /// Every component of type T in the scene (active ones unless asked), depth first from the roots.
    template <class T> std::vector<T*> findAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Entity* r : roots_)
            for (T* t : r->getAllInChildren<T>(includeInactive))
                out.push_back(t);
        return out;
    }
    template <class T> T* findFirst(bool includeInactive = false) const {
        for (Entity* r : roots_)
            if (T* t = r->getInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    RoutineScheduler& routines() { return routines_; }

    /// Runs one frame: input, fixed steps, start steps, per-frame steps, routines, render,
    /// end-of-frame routines, removals.
    void runFrame(double realDelta);
    /// Performs pending removals now (between frames, e.g. after a console command).
    void sweepRemovals();

    /// While building, added components wait; `endBuild` runs every activation, then the scene runs.
    void beginBuild() { ++suspended_; }
    void endBuild();

    /// The system of type T, made on first use.
    template <class T> T& system() {
        auto it = systemsByType_.find(typeid(T));
        if (it != systemsByType_.end()) return *static_cast<T*>(it->second);
        auto s = std::make_unique<T>(*this);
        T* raw = s.get();
        addSystem(std::move(s), typeid(T));
        return *raw;
    }
    template <class T> T* findSystem() const {
        auto it = systemsByType_.find(typeid(T));
        return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
    }
    void addSystem(std::unique_ptr<SceneSystem> s, std::type_index type);
    std::map<std::string, double> stats() const;

    /// The scene currently being run or built, for code with no entity at hand (console, tools).
    static Scene* current();
    static void setCurrent(Scene* s);

  private:
    friend class Entity;
    friend class Component;
    friend class Transform;
    void onComponentAdded(Component& c);
    void activate(Component& c);
    void deactivate(Component& c);
    void refreshActive(Entity& e, bool parentActive);
    void activateTree(Entity& root);
    void queueStart(Component& c);
    void runStarts();
    void runStep(std::vector<Component*>& list, void (Component::*step)());
    void retag(Entity& e, const std::string& oldTag);
    /// Takes entities out of their parents' children or the roots; their subtrees stay whole.
    void detachAll(const std::vector<Entity*>& ents);
    /// Deletes an entity already detached, with its subtree.
    void removeEntityNow(Entity& e);
    Entity* cloneTree(const Entity& proto, Entity* parent, std::unordered_map<const Entity*, Entity*>& emap,
                      std::unordered_map<const Component*, Component*>& cmap);

    Clock clock_;
    RoutineScheduler routines_;
    int nextId_ = 1;
    int suspended_ = 0;
    std::unordered_map<int, std::unique_ptr<Entity>> entities_;
    std::vector<Entity*> roots_;
    std::unordered_map<std::string, std::map<int, Entity*>> tagIndex_;
    std::vector<Component*> pendingStart_;
    // Started components with their own per-frame step, one list a step, each in start order.
    std::vector<Component*> fixedUpdaters_;
    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_;
    std::vector<Entity*> removeEntities_;
    std::vector<Component*> removeComponents_;
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    std::unordered_map<std::type_index, SceneSystem*> systemsByType_;
};

} // namespace destruct
