// WorldState chunks: welded blocks at rest in one grid cell become one compound Bullet body.
#include "platform/physics/internal/bullet_convert.h"
#include "platform/physics/internal/world_state.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace destruct::physics {
namespace {

// Rounds down rather than towards zero, so the cells either side of the origin stay the same size:
// with a cell of 4, x = -0.5 falls in cell -1 and x = 3.9 in cell 0.
std::array<int, 3> cellOf(const btVector3& p, float cell) {
    return {int(std::floor(p.x() / cell)), int(std::floor(p.y() / cell)), int(std::floor(p.z() / cell))};
}

// Union-find lookup that halves the path as it climbs, pointing each slot it visits at its
// grandparent: with parents {1, 2, 2}, root of 0 sets parent[0] to 2 and returns 2.
int root(std::vector<int>& parent, int i) {
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

/// A body that may join a chunk: one collider at its origin, dynamic, welded, on its own.
bool chunkable(const BodyRecord& b) {
    // Members of a chunk and chunks themselves are both turned away, so forming again leaves
    // standing chunks alone. Having a joint is enough here; formChunks checks that it is a weld.
    return !b.dead && !b.parked && b.body && b.inWorld && !b.chunk && !b.group && !b.applied.isKinematic &&
           b.ref.solo && b.triggers.empty() && !b.joints.empty() && !b.inFlight && b.nesting == 0;
}

// A link stands for the welds it holds, so those are visited in its place, and a rider is visited
// after its host. The lists are walked live: f must not add or remove joints.
template <class F> void eachWeld(const BodyRecord& b, F f) {
    for (JointRecord* j : b.joints) {
        if (j->isLink) {
            for (JointRecord* w : j->linked)
                f(*w);
            continue;
        }
        f(*j);
        if (j->rider) f(*j->rider);
    }
}

// Null when the joint holds the body to the world.
BodyRecord* otherHome(const JointRecord& j, const BodyRecord& self) {
    return j.homeA == &self ? j.homeB : j.homeA;
}

} // namespace

BodyRecord::BodyRecord(int i) : id(i), body(nullptr), entity(nullptr) {}

// A member's own Bullet body is out of the world, so its chunk's body answers for it.
bool WorldState::asleep(const BodyRecord& b) {
    const BodyRecord& s = b.chunk ? *b.chunk : b;
    return s.inWorld && s.rb->getActivationState() == ISLAND_SLEEPING;
}

// For a member, the offset is its arm from the chunk's centre, turned into world axes but not
// moved to the chunk's position.
WorldState::MemberMotion WorldState::motionOf(const BodyRecord& b) {
    if (!b.chunk) return {b.rb.get(), {}};
    btRigidBody* rb = b.chunk->rb.get();
    return {rb, fromBt(rb->getWorldTransform().getBasis() * toBt(b.inChunkPosition)), true};
}

// Picks the bodies at rest, strikes out those held by anything a chunk cannot carry, joins the
// others along welds within a cell, and hands each group of two or more to makeChunk.
void WorldState::formChunks() {
    formDue = false;
    std::vector<BodyRecord*> cand;
    std::unordered_map<int, int> index;
    for (auto& rec : bodies) {
        if (!chunkable(*rec)) continue;
        const btRigidBody& rb = *rec->rb;
        // A sleeper with awakeIn 10 is passed over at sub-step 11 and taken from 12; a body still
        // awake goes by its rest time instead.
        if (rb.getActivationState() == ISLAND_SLEEPING) {
            // Asleep long enough for its resting contacts to be filed (ContactTracker::hold), so they do
            // not begin again when the chunk wakes.
            if (rec->ref.awakeIn + 2 > awake.subStep) continue;
        } else if (rec->restSeconds < kChunkRestSeconds) {
            continue;
        }
        index.emplace(rec->id, int(cand.size()));
        cand.push_back(rec.get());
    }
    if (cand.size() < 2) return;
    // Gives -1 both for no body and for one that is not a candidate, so callers that must tell
    // them apart test the pointer first.
    auto slotOf = [&](const BodyRecord* b) {
        auto it = b ? index.find(b->id) : index.end();
        return it == index.end() ? -1 : it->second;
    };
    // Only welds join chunks; a body held any other way, or welded to a body that stays on its own, keeps
    // its own Bullet body (and so does what it is welded to, in turn).
    std::vector<char> ok(cand.size(), 1);
    // Striking out one body can disqualify its neighbours, so passes repeat until one changes
    // nothing. In a chain A-B-C with C welded to a lone non-candidate, C goes first, then B, then
    // A. Flags only ever go from 1 to 0, so it ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < cand.size(); ++i) {
            if (!ok[i]) continue;
            bool bad = false;
            eachWeld(*cand[i], [&](const JointRecord& j) {
                if (j.built.kind != JointDesc::Kind::Fixed || !j.joint || j.joint->destroying()) bad = true;
                BodyRecord* o = otherHome(j, *cand[i]);
                // A weld to the world or to a member of a standing chunk does not count against
                // the body: it stays outside the new chunk and is hosted again on the chunk's
                // body.
                if (o && !o->chunk && (slotOf(o) < 0 || !ok[size_t(slotOf(o))])) bad = true;
            });
            if (bad) {
                ok[i] = 0;
                changed = true;
            }
        }
    }
    std::vector<int> parent(cand.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<std::array<int, 3>> cells(cand.size());
    for (size_t i = 0; i < cand.size(); ++i)
        cells[i] = cellOf(cand[i]->rb->getCenterOfMassPosition(), chunkCell);
    for (size_t i = 0; i < cand.size(); ++i) {
        if (!ok[i]) continue;
        eachWeld(*cand[i], [&](const JointRecord& j) {
            int k = slotOf(otherHome(j, *cand[i]));
            // A weld that crosses cells joins nothing here, which bounds a chunk to its cell. It
            // lands in the hosted list below if either end becomes part of a chunk.
            if (k < 0 || !ok[size_t(k)] || cells[i] != cells[size_t(k)]) return;
            const BodyRecord& o = *cand[size_t(k)];
            if (o.ref.layer != cand[i]->ref.layer || o.applied.useGravity != cand[i]->applied.useGravity)
                return;
            parent[size_t(root(parent, int(i)))] = root(parent, k);
        });
    }
    std::unordered_map<int, std::vector<BodyRecord*>> groups;
    // Roots in the order first met. Walking the map instead would leave the order of the chunks,
    // and so the ids makeChunk gives them, to the hashing.
    std::vector<int> order;
    for (size_t i = 0; i < cand.size(); ++i) {
        if (!ok[i]) continue;
        int r = root(parent, int(i));
        auto& g = groups[r];
        if (g.empty()) order.push_back(r);
        g.push_back(cand[i]);
    }
    for (int r : order) {
        std::vector<BodyRecord*>& members = groups[r];
        if (members.size() < 2) continue;
        std::unordered_set<const BodyRecord*> in(members.begin(), members.end());
        std::vector<JointRecord*> welds;
        std::vector<JointRecord*> hosted;
        for (BodyRecord* m : members)
            eachWeld(*m, [&](JointRecord& j) {
                bool inside = in.count(j.homeA) && j.homeB && in.count(j.homeB);
                (inside ? welds : hosted).push_back(&j);
            });
        auto byId = [](const JointRecord* l, const JointRecord* r) { return l->id < r->id; };
        for (auto* list : {&welds, &hosted}) {
            // A weld inside the group is met once from each end; sorting by id puts the two side
            // by side for unique to drop one.
            std::sort(list->begin(), list->end(), byId);
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
        for (JointRecord* j : hosted)
            j->rehost = true;
        // The group moves on as it moved, about its mass-weighted centre (blocks at rest barely move).
        bool sleeping = true;
        // Weighted by mass: a block of mass 1 at x = 0 and one of mass 3 at x = 4 give a centre at
        // x = 3.
        Vec3 momentum{}, centre{};
        float mass = 0;
        for (BodyRecord* m : members) {
            sleeping = sleeping && m->rb->getActivationState() == ISLAND_SLEEPING;
            momentum += fromBt(m->rb->getLinearVelocity()) * m->applied.mass;
            centre += fromBt(m->rb->getCenterOfMassPosition()) * m->applied.mass;
            mass += m->applied.mass;
        }
        // The constraints go before makeChunk takes the members' bodies out of the world. Each
        // joint list is copied first, so it may shrink during the walk.
        for (BodyRecord* m : members)
            for (JointRecord* j : std::vector<JointRecord*>(m->joints))
                dropConstraint(*j);
        makeChunk(members, welds, momentum / mass, {}, centre / mass, sleeping);
    }
}

// Needs at least one member, each with its Bullet body at its current world pose, since the
// chunk's frame is worked out from those. v is the velocity at centre, which need not be the
// centre of these members: regroup passes the old chunk's.
BodyRecord& WorldState::makeChunk(std::vector<BodyRecord*> members, std::vector<JointRecord*> welds, Vec3 v,
                                  Vec3 w, Vec3 centre, bool sleeping) {
    // This order fixes the numbering: child i of the compound, members[i] and stress node i are
    // the same block. checkChunkWelds uses a contact's child index directly as a member slot, so
    // the three must never be ordered apart.
    std::sort(members.begin(), members.end(),
              [](const BodyRecord* l, const BodyRecord* r) { return l->id < r->id; });
    auto rec = std::make_unique<BodyRecord>(nextId++);
    BodyRecord& c = *rec;
    c.group = std::make_unique<Chunk>();
    Chunk& g = *c.group;
    // Mass and inertia about the members' common centre, on its principal axes.
    btCompoundShape whole(false, int(members.size()));
    std::vector<btScalar> masses;
    float mass = 0;
    int iterations = 0;
    for (BodyRecord* m : members) {
        whole.addChildShape(m->rb->getWorldTransform(), m->rb->getCollisionShape());
        masses.push_back(m->applied.mass);
        mass += m->applied.mass;
        iterations = std::max(iterations, m->applied.solverIterations);
    }
    btTransform principal;
    btVector3 inertia;
    // The children sit at their world poses, so principal comes out as a world transform, centre
    // of mass and axes together, and serves as the chunk body's starting pose.
    whole.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    // Bullet's tree over the children is built only from nine members up; smaller chunks are
    // scanned child by child.
    c.compound = std::make_unique<btCompoundShape>(members.size() > 8, int(members.size()));
    btTransform toChunk = principal.inverse();
    for (BodyRecord* m : members) {
        // The chunk's transform times this local pose gives back the member's world pose, which
        // writeChunk and regroup rely on. With principal at x = 10, unturned, a member at x = 11
        // is stored at x = 1.
        btTransform local = toChunk * m->rb->getWorldTransform();
        // The compound only points at the member's shape, which must outlive it.
        c.compound->addChildShape(local, m->rb->getCollisionShape());
        m->inChunkPosition = fromBt(local.getOrigin());
        m->inChunkRotation = fromBt(local.getRotation());
        c.children.push_back(m->ref.solo);
        g.shapes.push_back(m->ref.solo->built.shape);
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, c.compound.get(), inertia);
    info.m_friction = 0.6f;
    info.m_restitution = 0;
    c.rb = std::make_unique<btRigidBody>(info);
    c.rb->setUserPointer(&c.ref);
    c.rb->setWorldTransform(principal);
    c.rb->setInterpolationWorldTransform(principal);
    btVector3 vw = toBt(w);
    // A part of a split chunk has its own centre, so the spin adds to its speed: turning at 2
    // about z with its centre 3 along x from the old one, it gains 6 along y.
    c.rb->setLinearVelocity(toBt(v) + vw.cross(principal.getOrigin() - toBt(centre)));
    c.rb->setAngularVelocity(vw);
    // The first member can speak for them all: formChunks joins only bodies of the same layer and
    // gravity setting, and a split's parts come from one such chunk.
    const BodyRecord& first = *members.front();
    c.applied = {
        mass, first.applied.useGravity, false, Rigidbody::kNoInterpolation, Rigidbody::kDiscrete, iterations};
    // Must be set before addToWorld, as Bullet gives a body the world's gravity when it is added.
    if (!c.applied.useGravity) c.rb->setFlags(c.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    c.ref.kind = ObjectKind::Body;
    c.ref.body = &c;
    c.ref.ownerId = c.id;
    c.ref.layer = first.ref.layer;
    c.ref.dynamic = true;
    c.ref.solid = true;
    c.shapeDirty = false;
    c.posed = true;
    c.curPosition = c.prevPosition = fromBt(principal.getOrigin());
    c.curRotation = c.prevRotation = fromBt(principal.getRotation());
    for (BodyRecord* m : members) {
        // Its contacts asleep stay known to the chunk, so they do not begin again when it wakes.
        c.heldKeys.insert(c.heldKeys.end(), m->heldKeys.begin(), m->heldKeys.end());
        m->heldKeys.clear();
        // After a split the members are already out of the world, hence the test. Their bodies are
        // kept, to hold shape and pose until they stand alone again.
        if (m->inWorld) world->removeRigidBody(m->rb.get());
        m->inWorld = false;
        m->chunk = &c;
    }
    g.members = std::move(members);
    for (JointRecord* j : welds) {
        j->absorbedIn = &c;
        j->rehost = false;
    }
    g.welds = std::move(welds);
    // Reads the members, their poses in the chunk and the welds, so it comes after all three are
    // filled in.
    resetStress(c);
    addToWorld(c);
    // A chunk formed asleep counts as already written: its members stand where they were, and
    // writeChunk skips it until it wakes.
    c.wasActive = !sleeping;
    c.freshManifolds = sleeping;
    if (sleeping)
        c.rb->forceActivationState(ISLAND_SLEEPING);
    else
        c.rb->activate(true);
    chunkBodies.push_back(std::move(rec));
    return c;
}

void WorldState::resetStress(BodyRecord& c) {
    // A weld's bond sits where its two blocks meet, its normal from the first towards the second.
    Chunk& g = *c.group;
    std::unordered_map<const BodyRecord*, int> slot;
    for (size_t i = 0; i < g.members.size(); ++i)
        slot.emplace(g.members[i], int(i));
    std::vector<StressBond> bonds;
    g.bonds.clear();
    for (JointRecord* j : g.welds) {
        auto a = slot.find(j->homeA), b = slot.find(j->homeB);
        if (a == slot.end() || b == slot.end()) continue;
        Vec3 pa = j->homeA->inChunkPosition, pb = j->homeB->inChunkPosition;
        Vec3 d = pb - pa;
        bonds.push_back({a->second, b->second, (pa + pb) * 0.5f,
                         d.sqrLength() > 1e-12f ? d.normalized() : Vec3{1, 0, 0}});
        // Pushed in step with the solver's bonds, so that bond k is the weld g.bonds[k]; a weld
        // skipped above is missing from both.
        g.bonds.push_back(j);
    }
    g.stress.reset(int(g.members.size()), std::move(bonds));
    // Restarts the settling time, so checkChunkWelds judges no weld of this chunk until
    // kLinkSettling sub-steps have passed.
    g.madeIn = subSteps;
}

bool WorldState::writeChunk(BodyRecord& c) {
    if (c.dead || !c.inWorld) return false;
    bool active = c.rb->isActive();
    // Writes once more after the chunk falls asleep, so its last move reaches the members: active,
    // asleep, asleep gives write, write, skip.
    bool write = active || c.wasActive;
    c.wasActive = active;
    if (!write) {
        for (BodyRecord* m : c.group->members)
            if (m->applied.interpolation == Rigidbody::kInterpolate) {
                // With no new pose coming, the previous one catches up, or the member would go on
                // blending between its last two.
                m->prevPosition = m->curPosition;
                m->prevRotation = m->curRotation;
            }
        return false;
    }
    const btTransform& t = c.rb->getWorldTransform();
    for (BodyRecord* m : c.group->members) {
        if (m->dead || !m->body) continue;
        btTransform p = t * toBt(m->inChunkPosition, m->inChunkRotation);
        m->rb->setWorldTransform(p);
        m->rb->setInterpolationWorldTransform(p);
        writePose(*m, fromBt(p.getOrigin()), fromBt(p.getRotation()));
    }
    return true;
}

void WorldState::notePathsOf(BodyRecord& c, int subStep) {
    const btTransform& t = c.rb->getWorldTransform();
    for (BodyRecord* m : c.group->members) {
        if (m->applied.interpolation != Rigidbody::kInterpolate) continue;
        // The first call of a flight starts the path afresh with the pose held before it, as entry
        // 0.
        if (m->pathOf != flights) {
            m->pathOf = flights;
            m->path.assign(1, {m->curPosition, m->curRotation});
        }
        // Entry s + 1 is the pose after sub-step s. A chunk first noted at sub-step 3 has entries
        // 1 to 3 filled with its starting pose, and the new pose lands at 4.
        while (m->path.size() < size_t(subStep) + 1)
            m->path.push_back(m->path.back());
        btTransform p = t * toBt(m->inChunkPosition, m->inChunkRotation);
        m->path.push_back({fromBt(p.getOrigin()), fromBt(p.getRotation())});
    }
}

} // namespace destruct::physics
