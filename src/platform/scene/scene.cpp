// Scene: entity ownership, lifecycle order, the frame loop and the end-of-frame removal sweep.
#include "platform/scene/scene.h"

#include "platform/core/assert.h"
#include "platform/core/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/field_value.h"
#include "platform/scene/internal/frame_profiler.h"
#include "platform/scene/template.h"

#include <algorithm>
#include <unordered_set>

namespace destruct {
namespace {
// Owns a tree of entities and drives their components through awake, onEnable, start, the frame
// steps, onDisable and onDestroy. Flags on each component record how far it has come, so activate
// and deactivate can be called again without repeating a hook. Components that become active pass
// through pendingStart_ into the updater lists, which runFrame walks. Destroying only marks and
// queues; sweepRemovals at the end of the frame runs the last hooks, purges the lists and frees
// the memory. While suspended_ is above zero, activation hooks are held back until the tree is
// complete.
Scene* gCurrent = nullptr;

// Puts a parent ahead of its children, so walking the result backwards reaches children first,
// which is how the destructor and removeEntityNow free a tree.
void collectSubtree(Entity& e, std::vector<Entity*>& out) {
    out.push_back(&e);
    for (Entity* ch : e.transform().children())
        collectSubtree(*ch, out);
}
} // namespace

Scene* Scene::current() {
    return gCurrent;
}
void Scene::setCurrent(Scene* s) {
    gCurrent = s;
}

Scene::Scene() : routines_(clock_) {
    // The first scene makes itself current; a later one becomes current through setCurrent or for
    // the length of its own runFrame.
    if (!gCurrent) gCurrent = this;
}

Scene::~Scene() {
    // Components hear onDisable and onDestroy while every system they may call still exists.
    std::vector<Entity*> all;
    for (Entity* r : roots_)
        collectSubtree(*r, all);
    // Everything is marked before the first hook runs, so a hook that calls destroy on something
    // in the tree returns at once and activate does nothing for these components.
    for (Entity* e : all) {
        e->destroying_ = true;
        for (auto& c : e->components_)
            c->destroying_ = true;
    }
    for (Entity* e : all) {
        for (size_t i = 0; i < e->components_.size(); ++i) {
            Component& c = *e->components_[i];
            deactivate(c);
            if (c.awakened_) c.onDestroy();
            routines_.stopOwner(&c);
        }
    }
    // Children are freed before their parents. The clear below takes whatever the walk from the
    // roots did not reach, and the systems go last.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        entities_.erase((*it)->id());
    entities_.clear();
    roots_.clear();
    systems_.clear();
    if (gCurrent == this) gCurrent = nullptr;
}

Entity* Scene::createEntity(std::string name, Entity* parent) {
    int id = nextId_++;
    auto owned = std::make_unique<Entity>(this, nullptr, id, std::move(name));
    Entity* e = owned.get();
    entities_.emplace(id, std::move(owned));
    // Without its parent the entity still exists, as a root.
    if (parent && DESTRUCT_ASSERT(parent->scene() == this, "a parent from another scene or a template")) {
        // The link is stored on both sides, parent_ here and children_ there; detachAll has to
        // undo both. An entity without a parent is listed in roots_ instead.
        e->transform_.parent_ = parent;
        parent->transform_.children_.push_back(e);
        e->activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        roots_.push_back(e);
        e->activeInHierarchy_ = true;
    }
    tagIndex_[e->tag_][id] = e;
    return e;
}

// Expects e.tag_ to hold the new tag already, which is why the old one is passed in. Erasing
// before inserting keeps the entry when both tags are equal.
void Scene::retag(Entity& e, const std::string& oldTag) {
    auto it = tagIndex_.find(oldTag);
    if (it != tagIndex_.end()) it->second.erase(e.id_);
    tagIndex_[e.tag_][e.id_] = &e;
}

Entity* Scene::findById(int id) const {
    auto it = entities_.find(id);
    return it == entities_.end() ? nullptr : it->second.get();
}

Entity* Scene::findByPath(const std::string& path) const {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    // Roots may share a name, so a failed search under one goes on to the next. "a/b/c" looks for
    // "b/c" under each root named "a".
    for (Entity* r : roots_)
        if (r->name() == head)
            if (Entity* e = r->find(rest)) return e;
    return nullptr;
}

std::vector<Entity*> Scene::findWithTag(const std::string& tag) const {
    std::vector<Entity*> out;
    auto it = tagIndex_.find(tag);
    if (it == tagIndex_.end()) return out;
    for (auto& [id, e] : it->second)
        if (e->activeInHierarchy_) out.push_back(e);
    return out;
}

int Scene::countWithTag(const std::string& tag) const {
    int n = 0;
    auto it = tagIndex_.find(tag);
    if (it == tagIndex_.end()) return 0;
    for (auto& [id, e] : it->second)
        n += e->activeInHierarchy_ ? 1 : 0;
    return n;
}

void Scene::onComponentAdded(Component& c) {
    // A component skipped here gets its hooks later, from activateTree when the build ends or from
    // refreshActive when its entity becomes active.
    if (suspended_ > 0 || !c.entity_->activeInHierarchy_) return;
    activate(c);
}

void Scene::activate(Component& c) {
    if (c.destroying_) return;
    if (!c.awakened_) {
        // Set before the call, so an activation triggered from inside awake does not run awake a
        // second time; enabledCalled_ below works the same way.
        c.awakened_ = true;
        c.awake();
    }
    // Checked again because awake may have destroyed or disabled the component or switched its
    // entity off. A disabled component on an active entity is therefore awakened but gets no
    // onEnable.
    if (c.destroying_ || !c.enabled_ || !c.entity_->activeInHierarchy_) return;
    if (!c.enabledCalled_) {
        c.enabledCalled_ = true;
        c.onEnable();
    }
    if (!c.started_) queueStart(c);
}

void Scene::deactivate(Component& c) {
    // Pairs each onDisable with an earlier onEnable. An entry in pendingStart_ may stay behind;
    // runStarts drops it if the component is still inactive by then.
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.onDisable();
}

void Scene::refreshActive(Entity& e, bool parentActive) {
    bool now = parentActive && e.activeSelf_;
    // Descendants depend on this entity only through this flag, so an unchanged flag ends the
    // walk. Switching off a parent stops at a child whose own activeSelf_ is already false.
    if (now == e.activeInHierarchy_) return;
    e.activeInHierarchy_ = now;
    if (suspended_ == 0) {
        // Walked by index against the live size, because a hook may add components and so
        // invalidate iterators.
        for (size_t i = 0; i < e.components_.size(); ++i) {
            Component& c = *e.components_[i];
            if (now)
                activate(c);
            else
                deactivate(c);
        }
    }
    for (size_t i = 0; i < e.transform_.children_.size(); ++i)
        refreshActive(*e.transform_.children_[i], now);
}

void Scene::activateTree(Entity& root) {
    if (!root.activeInHierarchy_) return;
    for (size_t i = 0; i < root.components_.size(); ++i)
        activate(*root.components_[i]);
    for (size_t i = 0; i < root.transform_.children_.size(); ++i)
        activateTree(*root.transform_.children_[i]);
}

void Scene::endBuild() {
    if (!DESTRUCT_ASSERT(suspended_ > 0, "endBuild without its beginBuild")) return;
    --suspended_;
    // Builds nest: with two open, the first endBuild lowers the count from 2 to 1 and returns, and
    // only the outermost one activates.
    if (suspended_ != 0) return;
    // A copy, since awake or onEnable may create new roots and grow roots_ during the walk.
    // Components that are already active pass through activate without repeated hooks.
    std::vector<Entity*> roots = roots_;
    for (Entity* r : roots)
        activateTree(*r);
}

void Scene::queueStart(Component& c) {
    if (c.startQueued_) return;
    c.startQueued_ = true;
    pendingStart_.push_back(&c);
}

void Scene::runStarts() {
    // A start may activate further components. They land in the emptied pendingStart_ and are
    // taken by the next round, so they too start before this frame's update.
    while (!pendingStart_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            c->startQueued_ = false;
            // A component that is inactive now leaves the queue unstarted; with startQueued_
            // cleared, its next activation can queue it again.
            if (c->destroying_ || c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            unsigned hooks = c->frameHooks();
            if (hooks & kFixedUpdateHook) fixedUpdaters_.push_back(c);
            if (hooks & kUpdateHook) updaters_.push_back(c);
            if (hooks & kLateUpdateHook) lateUpdaters_.push_back(c);
            c->start();
        }
    }
}

Entity* Scene::cloneTree(const Entity& proto, Entity* parent,
                         std::unordered_map<const Entity*, Entity*>& emap,
                         std::unordered_map<const Component*, Component*>& cmap) {
    Entity* e = createEntity(proto.name(), parent);
    e->setTag(proto.tag());
    e->setLayer(proto.layer());
    e->activeSelf_ = proto.activeSelf_;
    // createEntity copied only the parent's state, so the prototype's own activeSelf_ has to be
    // worked in here.
    e->activeInHierarchy_ = e->activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
    e->transform_.localPosition_ = proto.transform_.localPosition_;
    e->transform_.localRotation_ = proto.transform_.localRotation_;
    e->transform_.localScale_ = proto.transform_.localScale_;
    e->transform_.touch();
    emap[&proto] = e;
    for (auto& pc : proto.components_) {
        auto c = ComponentRegistry::create(pc->typeName());
        if (!c) {
            log::error(std::string("cannot clone unregistered component ") + pc->typeName());
            continue;
        }
        c->enabled_ = pc->enabled_;
        // The two maps lead from prototype to clone, and instantiate uses them to redirect
        // references. A component type that cannot be created has no entry.
        cmap[pc.get()] = e->addComponent(std::move(c));
    }
    for (Entity* ch : proto.transform_.children_)
        cloneTree(*ch, e, emap, cmap);
    return e;
}

Entity* Scene::instantiate(const Template& t, Vec3 position, Quat rotation, Entity* parent) {
    ++suspended_;
    RefRemap remap;
    Entity* root = cloneTree(t.root(), parent, remap.entities, remap.components);
    // Fields are written only after the whole tree exists, so a reference to an entity or
    // component cloned later can already be remapped.
    for (auto& [proto, clone] : remap.components)
        writeFields(*clone, readFields(const_cast<Component&>(*proto)), &remap);
    root->transform_.setPositionAndRotation(position, rotation);
    --suspended_;
    // Activation comes after fields and position are set, so awake sees the finished object.
    // Inside an outer build the count stays above zero and endBuild activates instead.
    if (suspended_ == 0) activateTree(*root);
    return root;
}

void Scene::destroy(Entity* e) {
    if (!e || e->destroying_) return;
    if (!DESTRUCT_ASSERT(e->scene_ == this, "destroying an entity of another scene or a template")) return;
    std::vector<Entity*> sub;
    collectSubtree(*e, sub);
    // The whole subtree is marked at once, which stops its steps and starts from here on, but only
    // the top entity is queued, because the sweep collects the subtree again.
    for (Entity* x : sub) {
        x->destroying_ = true;
        for (auto& c : x->components_)
            c->destroying_ = true;
    }
    removeEntities_.push_back(e);
}

void Scene::destroy(Component* c) {
    if (!c || c->destroying_) return;
    if (!DESTRUCT_ASSERT(c->scene() == this, "destroying a component of another scene or a template")) return;
    c->destroying_ = true;
    removeComponents_.push_back(c);
}

void Scene::detachAll(const std::vector<Entity*>& ents) {
    // One pass over the roots and over each parent's children, however many of them leave.
    std::unordered_set<Entity*> leaving(ents.begin(), ents.end());
    auto isLeaving = [&](Entity* x) { return leaving.count(x) != 0; };
    bool roots = false;
    // A set, so a parent losing 100 children has its list filtered once rather than 100 times.
    std::unordered_set<Entity*> parents;
    for (Entity* e : ents) {
        if (Entity* p = e->transform_.parent_)
            parents.insert(p);
        else
            roots = true;
        e->transform_.parent_ = nullptr;
    }
    if (roots) std::erase_if(roots_, isLeaving);
    for (Entity* p : parents)
        std::erase_if(p->transform_.children_, isLeaving);
}

void Scene::removeEntityNow(Entity& e) {
    std::vector<Entity*> sub;
    collectSubtree(e, sub);
    for (auto it = sub.rbegin(); it != sub.rend(); ++it) {
        Entity* x = *it;
        // The tag index holds raw pointers, so its entry must go before the entity is freed by the
        // erase below.
        auto t = tagIndex_.find(x->tag_);
        if (t != tagIndex_.end()) t->second.erase(x->id_);
        entities_.erase(x->id_);
    }
}

void Scene::sweepRemovals() {
    // Hooks run by a pass may destroy more objects; these fill the emptied queues and are handled
    // by another pass in the same sweep.
    while (!removeEntities_.empty() || !removeComponents_.empty()) {
        std::vector<Component*> comps;
        std::vector<Entity*> ents;
        comps.swap(removeComponents_);
        ents.swap(removeEntities_);
        // An entity removed with an ancestor goes with that ancestor.
        std::erase_if(ents, [](Entity* e) {
            Entity* p = e->transform().parent();
            return p && p->destroying_;
        });
        // Components of a dying entity are left to the entity loop below; kept here as well, they
        // would get onDestroy twice.
        std::erase_if(comps, [](Component* c) { return c->entity_->destroying_; });

        std::unordered_set<Component*> dead(comps.begin(), comps.end());
        std::vector<Entity*> goneEntities;
        for (Entity* e : ents)
            collectSubtree(*e, goneEntities);
        for (Entity* e : goneEntities)
            for (auto& c : e->components_)
                dead.insert(c.get());

        for (Component* c : comps) {
            deactivate(*c);
            if (c->awakened_) c->onDestroy();
            // Routines are stopped while their owner still exists, since destroying a coroutine
            // frame runs the destructors of its locals.
            routines_.stopOwner(c);
        }
        for (Entity* e : goneEntities) {
            for (size_t i = 0; i < e->components_.size(); ++i) {
                Component& c = *e->components_[i];
                deactivate(c);
                if (c.awakened_) c.onDestroy();
                routines_.stopOwner(&c);
            }
        }
        // The updater and start lists hold raw pointers, so dead components must leave them before
        // anything is freed below.
        auto isDead = [&](Component* c) { return dead.count(c) != 0; };
        std::erase_if(fixedUpdaters_, isDead);
        std::erase_if(updaters_, isDead);
        std::erase_if(lateUpdaters_, isDead);
        std::erase_if(pendingStart_, isDead);
        for (Component* c : comps) {
            auto& list = c->entity_->components_;
            std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        detachAll(ents);
        for (Entity* e : ents)
            removeEntityNow(*e);
    }
}

void Scene::addSystem(std::unique_ptr<SceneSystem> s, std::type_index type) {
    // The raw pointer stays valid while sorting reorders systems_, because only the unique_ptrs
    // move. Systems with equal order() keep the order in which they were added.
    systemsByType_[type] = s.get();
    systems_.push_back(std::move(s));
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

void Scene::runStep(std::vector<Component*>& list, void (Component::*step)()) {
    // The length is read once: nothing joins a list during a walk, starts run between the walks.
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Tested at each call, because an earlier component in the same walk may have destroyed or
        // disabled this one.
        if (!c->destroying_ && c->isActiveAndEnabled()) (c->*step)();
    }
}

void Scene::runFrame(double realDelta) {
    Scene* previous = gCurrent;
    gCurrent = this;
    FrameProfiler& profiler = system<FrameProfiler>();
    profiler.beginFrame();
    clock_.beginFrame(realDelta);
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->beginFrame(*this);
    // Counted as physics: besides reading input (little), a step spread over frames runs its next
    // sub-step here.
    profiler.lap(FrameProfiler::kPhysics);
    // May run no times or several times in a frame, as the clock decides. Within a step the
    // components' fixedUpdate comes before the systems' fixedStep.
    while (clock_.takeFixedStep()) {
        runStep(fixedUpdaters_, &Component::fixedUpdate);
        profiler.lap(FrameProfiler::kFixedUpdate);
        for (size_t i = 0; i < systems_.size(); ++i)
            systems_[i]->fixedStep(*this, clock_.fixedDeltaTime);
        profiler.lap(FrameProfiler::kPhysics);
    }
    // Starts run after the fixed steps, so a new component gets start and its first update in this
    // frame, but fixedUpdate in a later frame at the earliest.
    runStarts();
    runStep(updaters_, &Component::update);
    runStep(lateUpdaters_, &Component::lateUpdate);
    routines_.resumeTimed();
    profiler.lap(FrameProfiler::kUpdate);
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->render(*this);
    profiler.lap(FrameProfiler::kRender);
    routines_.resumeEndOfFrame();
    // Freeing comes after all walks, so components destroyed earlier in the frame are still valid
    // memory when runStep and runStarts test their flags.
    sweepRemovals();
    profiler.lap(FrameProfiler::kSweep);
    profiler.endFrame();
    // Restores the scene that was current before; if there was none, this one stays current.
    gCurrent = previous ? previous : this;
}

std::map<std::string, double> Scene::stats() const {
    std::map<std::string, double> s;
    s["frame"] = double(clock_.frameCount);
    s["time"] = clock_.time;
    s["realtime"] = clock_.realtimeSinceStartup;
    s["timeScale"] = clock_.timeScale;
    s["fixedDeltaTime"] = clock_.fixedDeltaTime;
    s["entities"] = double(entities_.size());
    s["routines"] = double(routines_.count());
    for (auto& sys : systems_)
        sys->addStats(s);
    return s;
}

} // namespace destruct
