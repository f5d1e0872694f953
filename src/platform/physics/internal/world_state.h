// WorldState: the physics world's records of bodies, colliders and joints, around the Bullet objects.
#pragma once

#include "platform/core/time.h"
#include "platform/physics/internal/awake_set.h"
#include "platform/physics/internal/collision_filter.h"
#include "platform/physics/internal/contact_tracker.h"
#include "platform/physics/internal/shape_factory.h"
#include "platform/physics/internal/stress_solver.h"
#include "platform/physics/joint.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCompoundShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
struct btOverlapFilterCallback;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btTypedConstraint;
struct btJointFeedback;

namespace destruct {
class Collider;
class Entity;
class Rigidbody;
class Scene;
struct RaycastHit;
} // namespace destruct

namespace destruct::physics {

constexpr uint64_t kNeverSynced = std::numeric_limits<uint64_t>::max();

struct BodyRecord;
struct JointRecord;
class ProxyPairCache;

/// Blocks welded together at rest in one grid cell, moved as one Bullet body: the chunk's own BodyRecord
/// holds the body (a compound of its members' shapes, member i being child i) and this (world_chunks.cpp).
struct Chunk {
    std::vector<BodyRecord*> members; ///< in id order
    std::vector<JointRecord*> welds;  ///< welds between members: no constraint, held by the chunk itself
    std::vector<std::shared_ptr<btCollisionShape>> shapes; ///< the members' shapes its compound points at
    /// The load estimate over its welds (world_chunk_stress.cpp): bond i is weld `bonds[i]`.
    StressSolver stress;
    std::vector<JointRecord*> bonds;
    Vec3 velocityBefore{}, spinBefore{}; ///< the chunk body's motion as the sub-step began
    uint64_t madeIn = 0;                 ///< the sub-step count when its estimate started
};

/// A collider as Bullet holds it: a child of its body's compound, or an object of its own.
struct ColliderRecord {
    ColliderRecord(int id, Collider* c);
    ~ColliderRecord();

    int id;
    Collider* collider; ///< null once the component left
    ShapeDesc shape;    ///< as built
    Vec3 scale{1, 1, 1};
    bool trigger = false;
    bool builtForBody = false;
    BuiltShape built;
    std::unique_ptr<btCollisionObject> object; ///< own object when static or a trigger
    bool inWorld = false;
    BodyRecord* compoundOf = nullptr; ///< part of that body's shape
    BodyRecord* ridesOn = nullptr;    ///< a trigger that follows that body
    Vec3 relPosition{};               ///< pose in the body's frame, for compound children
    Quat relRotation{};
    uint64_t stamp = kNeverSynced;
    bool dirty = true;
    bool parked = false; ///< out of the world for good: its component is being removed
    bool dead = false;
    ObjectRef ref;
};

/// The values of a Rigidbody as last given to Bullet.
struct BodyFields {
    float mass = 0;
    bool useGravity = true;
    bool isKinematic = false;
    int interpolation = 0;
    int collisionDetection = 0;
    int solverIterations = 0;
    bool operator==(const BodyFields&) const = default;
};

struct BodyRecord {
    BodyRecord(int id, Rigidbody* b);
    /// A chunk's body: no component, no entity.
    explicit BodyRecord(int id);
    ~BodyRecord();

    int id;
    Rigidbody* body; ///< null once the component left
    Entity* entity;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCollisionShape> empty;   ///< its shape while it has no collider
    std::unique_ptr<btCompoundShape> compound; ///< its shape with several colliders or offsets
    std::vector<ColliderRecord*> members;      ///< by id
    std::vector<ColliderRecord*> children;     ///< compound child index -> member
    std::vector<ColliderRecord*> triggers;     ///< triggers riding on it
    std::vector<JointRecord*> joints;          ///< constraints on it, either side
    BodyFields applied;
    uint64_t stamp = kNeverSynced;
    bool shapeDirty = true;
    bool inWorld = false;
    bool parked = false;
    bool dead = false;
    bool posed = false;
    bool wasActive = true;
    uint64_t listedIn = 0;          ///< the last `WorldState::writeRounds` that listed it in `moving`
    int nesting = 0;                ///< bodies above it in the hierarchy
    uint64_t loadedIn = 0;          ///< the last sub-step in which one of its joints carried a load
    std::vector<uint64_t> heldKeys; ///< contact pairs the tracker keeps for it while it sleeps
    Vec3 preVelocity{};
    /// A chunk member's pushes from the game: forces over the step, impulses in its first sub-step.
    Vec3 pushForce{}, pushImpulse{};
    float restSeconds = 0; ///< game seconds it has moved slower than `kChunkRestSpeed` (and its turn)
    Vec3 prevPosition{}, curPosition{};
    Quat prevRotation{}, curRotation{};
    /// In a step spread over frames: changes to it wait for the step to land.
    bool inFlight = false;
    bool movedInFlight = false; ///< its transform was moved by code while the step was in flight
    Vec3 keptPosition{};        ///< its pose as the step began, to tell what code moved meanwhile
    Quat keptRotation{};
    /// An interpolating body's poses after each sub-step of spread step `pathOf` (its first entry the pose
    /// it started from), so its render blend follows the step as it runs.
    uint64_t pathOf = 0;
    std::vector<std::pair<Vec3, Quat>> path;
    /// A member of a chunk: its own Bullet body is out of the world and follows `chunk`, which carries it
    /// at `inChunkPosition`, `inChunkRotation` in the chunk body's frame.
    BodyRecord* chunk = nullptr;
    Vec3 inChunkPosition{};
    Quat inChunkRotation{};
    /// Set on a chunk's own body.
    std::unique_ptr<Chunk> group;
    bool freshManifolds = false; ///< a chunk made asleep, not yet through a collision pass awake
    ObjectRef ref;
};

struct JointRecord {
    JointRecord(int id, Joint* j);
    ~JointRecord();

    int id;
    Joint* joint; ///< null once the component left
    std::unique_ptr<btTypedConstraint> constraint;
    std::unique_ptr<btJointFeedback> feedback;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr; ///< null: the world
    Rigidbody* connected = nullptr;
    JointDesc built;
    Vec3 anchorInA{}; ///< metres in A's frame
    /// The break limits of a joint whose component left while a step was in flight (`joint` is null
    /// then): it holds, and may break, until that step ends, as it would have without the spread.
    float keptBreakForce = 0, keptBreakTorque = 0;
    size_t slot = SIZE_MAX; ///< its place in `WorldState::joints` when last counted
    bool unbuilt = false;   ///< listed in `WorldState::unbuilt`
    bool dead = false;
    /// A weld and its mirror (the connected body's weld back) are one constraint, built for the first;
    /// the second rides on it and keeps its own limits (world_twin_joints.cpp).
    JointRecord* rider = nullptr;
    JointRecord* carrier = nullptr;
    /// The bodies it joins (`a`, `b` are the Bullet bodies carrying them: the same, or their chunks').
    BodyRecord* homeA = nullptr;
    BodyRecord* homeB = nullptr;
    /// A weld inside that chunk: it has no constraint while the chunk holds both its blocks.
    BodyRecord* absorbedIn = nullptr;
    /// To be built again on other Bullet bodies (a chunk formed or split), holding the pose they are in.
    bool rehost = false;
    /// A link: the one constraint between two Bullet bodies, one of them a chunk, that stands for the
    /// welds between their blocks (world_chunk_links.cpp); no component of its own.
    bool isLink = false;
    std::vector<JointRecord*> linked; ///< a link's welds, in id order
    JointRecord* linkedBy =
        nullptr;         ///< a weld held by that link; `anchorInA` is then in its own body's frame
    uint64_t madeIn = 0; ///< a link: the sub-step count when it was made
};

/// A joint's break limits: its component's, or those kept when the component left in flight.
struct JointLimits {
    float force = 0, torque = 0;
};

/// What a joint carries in a sub-step, as its break limits read it.
struct JointLoad {
    float force = 0;  ///< pull and shear, N
    float moment = 0; ///< about the joint's anchor, N m
};

struct WorldState {
    explicit WorldState(Scene& scene);
    ~WorldState();
    WorldState(const WorldState&) = delete;
    WorldState& operator=(const WorldState&) = delete;

    /// The world of the component's scene; null without a scene (or, unless `create`, without a world).
    static WorldState* of(const Component& c, bool create);

    // Components come and go (world_state.cpp).
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    /// The Bullet side of a removal; deferred to the end of a step in flight, when the component is gone.
    void dropBody(BodyRecord& b);
    void dropCollider(ColliderRecord& r);
    void dropJoint(JointRecord& j);
    /// Gives Bullet the body's current fields before a push, so mass and kinematic state are right.
    void refreshFields(BodyRecord& b);

    // Components into Bullet (world_sync.cpp, world_bodies.cpp).
    void sync();
    void syncCollider(ColliderRecord& r);
    void becomeMember(ColliderRecord& r, BodyRecord& owner, bool rebuilt);
    void becomeObject(ColliderRecord& r, BodyRecord* ridesOn, bool refilter);
    void placeObject(ColliderRecord& r, bool refilter);
    void removeObject(ColliderRecord& r);
    void detachMember(ColliderRecord& r);
    void parkCollider(ColliderRecord& r);
    BodyRecord* ownerOf(const Collider& c) const;
    void syncBody(BodyRecord& b);
    void applyFields(BodyRecord& b);
    void rebuildBodyShape(BodyRecord& b);
    void applyMass(BodyRecord& b);
    void pushBodyPose(BodyRecord& b);
    void addToWorld(BodyRecord& b);
    void removeFromWorld(BodyRecord& b);
    void parkBody(BodyRecord& b);
    void refreshTriggerPoses(BodyRecord& b);
    void reAdd(BodyRecord& b);
    /// Takes the body out of Bullet's world: its contact manifolds go with it.
    void leaveWorld(BodyRecord& b);
    void applySleepThresholds(BodyRecord& b);

    // One step (world_step.cpp).
    /// With `mayLinger`, a step of several sub-steps may be left in flight for the following frames
    /// (`advanceFlight`) when spreading is on.
    void step(float dt, bool mayLinger = false);
    /// One Bullet sub-step of the step in flight.
    void runSubStep();
    /// After the last sub-step: poses back, the step's events, then the changes that waited for it.
    void land();
    /// Tells a spread step's events with the clock as it stood when the step began.
    void tellUnderStepClock();
    /// Notes the forces the game added and where each kinematic body moved by code was and is to go, so
    /// both are spread over the sub-steps of a game step.
    void beginSubSteps();
    /// Before a step: a chunk's drag, and its members' velocities as the step begins.
    void prepareChunk(BodyRecord& c, float dt);
    /// Before sub-step i of n: the forces again (Bullet clears them each sub-step), kinematic bodies at
    /// fraction (i + 1) / n of their move.
    void prepareSubStep(int i, int n);
    void writeBack();
    /// Writes one body's pose into its transform if it moved; true when it did.
    bool writeBack(BodyRecord& b);
    void writePose(BodyRecord& b, Vec3 p, Quat q);

    // A step spread over frames (world_flight.cpp).
    bool inFlight() const { return flight.active; }
    /// Start of a frame: one more sub-step of the step in flight, or all that are left when the frame
    /// is due a new step.
    void advanceFlight(bool stepDue);
    /// Runs the remaining sub-steps of the step in flight and lands it.
    void finishFlight();
    /// Runs `f` now, or, while a step is in flight, once it has landed (in the order asked).
    void change(std::function<void()> f);
    void applyDeferred();
    /// Marks the bodies of the step in flight and keeps the poses it starts from.
    void keepBodies();
    /// Notes the poses of the interpolating bodies Bullet moved in the sub-step just taken.
    void notePaths(int subStep);
    /// Drops the events of components removed while the step was in flight.
    void purgeGone();
    static JointLimits limitsOf(const JointRecord& j);

    // Joints (world_joints.cpp).
    /// Joints without a constraint, and those of bodies awake now: a joint asleep with both its bodies
    /// cannot have moved, and is looked at again when one of them wakes.
    void syncJoints();
    /// Notes each joint's place in `joints`, after joints came or the list was compacted.
    void placeJoints();
    void syncJoint(JointRecord& j);
    void listUnbuilt(JointRecord& j);
    void buildConstraint(JointRecord& j, BodyRecord& a, BodyRecord* b);
    /// How far body `a` must move to stop overlapping `b` (or, with no `b`, the static world) now.
    Vec3 overlapOut(btRigidBody& a, btRigidBody* b);
    /// Bullet solver passes for a joint's rows, from its bodies' solver iterations; a weld carrying its
    /// mirror gets the passes of both.
    static int jointPasses(const JointRecord& j);
    void dropConstraint(JointRecord& j);
    /// Fills `supports`: for each body with a loaded joint this sub-step, the contact normal towards it
    /// from each thing it touches (another body, or the static world as id 0).
    void gatherSupports();
    /// Lists the breakable joints the solver loaded in this sub-step, in creation order, and marks their
    /// bodies. Only joints of the islands solved carry a load.
    void collectLoadedJoints();
    /// Clears the loads the solver added up on the joints it solved in this sub-step.
    void clearJointLoads();
    void checkJointBreaks(std::vector<JointBreak>& out);
    /// What one side of a constraint carries: side B of a mirrored weld is its rider's view.
    JointLoad loadOn(const JointRecord& j, bool sideB) const;
    /// Whether a load passes the joint's limits; `broke` is then the force (or moment) that did.
    static bool exceeds(JointLimits limits, JointLoad load, float& broke);
    /// Removes a broken joint and tells its entity.
    void breakJoint(JointRecord& j, float load, std::vector<JointBreak>& out);

    // Mirrored welds (world_twin_joints.cpp).
    /// The built weld from `b` back to `a` that `j` (from `a` to `b`) can ride on, if any.
    JointRecord* mirrorOf(const JointRecord& j, const BodyRecord& a, const BodyRecord* b) const;
    void ride(JointRecord& j, JointRecord& carrier, BodyRecord& a);
    void unride(JointRecord& j);
    /// Whether a rider's carrier still joins the same two bodies.
    bool stillCarried(const JointRecord& j, const BodyRecord* a, const BodyRecord* b) const;
    /// The break rule of a mirrored pair: each weld carries half, and one left alone carries all.
    void checkPairBreaks(JointRecord& carrier, JointLoad onCarrier, std::vector<JointBreak>& out);

    // Chunks (world_chunks.cpp, world_chunk_split.cpp).
    /// The body Bullet moves for `b`: its chunk's, or its own.
    static BodyRecord& solverOf(BodyRecord& b) { return b.chunk ? *b.chunk : b; }
    /// A body's frame in the Bullet body that carries it (identity unless it is a chunk member).
    static btTransform inSolver(const BodyRecord* b);
    /// Bullet solver passes for a weld between bodies of these solver iteration counts.
    static int passesFor(int a, int b);
    static bool asleep(const BodyRecord& b);
    /// Welded blocks at rest in one cell become chunks; run in a sync after some body fell asleep.
    void formChunks();
    BodyRecord& makeChunk(std::vector<BodyRecord*> members, std::vector<JointRecord*> welds, Vec3 v, Vec3 w,
                          Vec3 centre, bool sleeping);
    /// Splits a chunk into the parts its remaining welds hold together, without `lost` if given; the parts
    /// move on as the chunk did at their place.
    void regroup(BodyRecord& chunk, BodyRecord* lost, bool keepWelds = true);
    /// Every chunk back to its blocks, welded by joints of their own again.
    void dissolveChunks();
    /// A member changed (or goes): it leaves its chunk, which splits as its welds say.
    void leaveChunk(BodyRecord& member) { regroup(*member.chunk, &member); }
    /// An absorbed weld went away: its chunk splits if nothing else holds the two parts.
    void dropWeld(JointRecord& j);
    bool writeChunk(BodyRecord& c);
    /// The chunk's load estimate over its welds as they are now, from cold.
    void resetStress(BodyRecord& c);
    /// Splits the chunks marked in `splitDue`: members that left or changed go out on their own.
    void splitPending();
    /// A chunk member's motion for the game: the chunk body, and the member's centre from the chunk's.
    struct MemberMotion {
        btRigidBody* rb = nullptr;
        Vec3 arm{};
        bool member = false;
    };
    static MemberMotion motionOf(const BodyRecord& b);
    void notePathsOf(BodyRecord& c, int subStep);

    /// Holds a weld whose bodies move with different Bullet bodies, one a chunk, by their link.
    void joinLink(JointRecord& j, BodyRecord& homeA, BodyRecord* homeB);
    void unlink(JointRecord& j);
    /// A link's constraint goes; its welds wait to be built again (`rehost`).
    void dropLink(JointRecord& link);
    /// The links the solver loaded in this sub-step (`loadedLinks`), their bodies marked as loaded.
    void collectLoadedLinks();
    /// Spreads a link's load over its welds, each judged by its own limits as a joint of its own is.
    void checkLinkBreaks(JointRecord& link, std::vector<JointBreak>& out);
    /// The load estimate of every chunk solved in this sub-step; welds past their limits break.
    void checkChunkWelds(std::vector<JointBreak>& out);
    struct MemberContacts {
        std::vector<Vec3> force; ///< per member, N
        std::vector<char> held;  ///< per member: held up from below
    };
    void checkChunkWelds(BodyRecord& chunk, const MemberContacts& contacts, std::vector<JointBreak>& out);
    /// Notes each awake chunk's motion before a sub-step, for the acceleration its members share.
    void noteChunkMotion();

    // Queries (world_query.cpp).
    std::vector<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                    bool hitTriggers, bool all);

    /// The record of a usable body: enabled, not being removed, in the world.
    static BodyRecord* usable(const Rigidbody* rb);
    /// The collider behind a side of a contact: own object, or the compound child `childIndex`.
    ColliderRecord* colliderOf(const btCollisionObject* object, int childIndex) const;
    /// Packs the object's pair-rule data and its single collider's id onto it (user indices 1 to 3), so
    /// the broadphase and the contact scan need not reach into our records; called on entering the world.
    static void stampFilter(btCollisionObject& o, const ObjectRef& ref);
    /// Wakes the dynamic bodies whose bounds overlap the object's.
    void wakeAround(const btCollisionObject& object);
    void setWorldGravity(Vec3 g);
    void compact();

    Scene& scene;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<ProxyPairCache> pairs; ///< outlives the broadphase, which only borrows it
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    ShapeFactory shapes;
    ContactTracker tracker;
    AwakeSet awake;
    StepEvents events;
    LayerMatrix layers;
    std::vector<BuiltShape> retired; ///< replaced shapes a compound may still point at until sync ends

    std::vector<std::unique_ptr<BodyRecord>> bodies;        // creation order
    std::vector<std::unique_ptr<ColliderRecord>> colliders; // creation order
    std::vector<std::unique_ptr<JointRecord>> joints;       // creation order
    std::unordered_map<int, BodyRecord*> bodyByEntity;      // entity id -> body, for look-ups only
    struct KinematicSweep {
        BodyRecord* body;
        Vec3 fromPosition;
        Quat fromRotation;
        Vec3 toPosition;
        Quat toRotation;
    };
    struct SubStepPush {
        BodyRecord* body;
        Vec3 force, torque;
    };
    std::vector<KinematicSweep> sweeps;          // this step's kinematic moves, while it is sub-stepped
    std::vector<SubStepPush> pushes;             // this step's forces from the game, likewise
    std::unordered_map<uint64_t, Vec3> supports; // (body id, other body id or 0) -> normal
    struct ContactPatch {
        float impulse = 0; ///< N s, the sub-step's normal impulse over all its points
        Vec3 lo{}, hi{};   ///< bounds of its points
        int points = 0;
    };
    std::unordered_map<uint64_t, ContactPatch> patches; // likewise, for pairs with a chunk
    std::vector<JointRecord*> loaded;                   // this sub-step's breakable joints carrying a load
    std::vector<JointRecord*> loadedLinks;              // and links
    std::vector<std::unique_ptr<JointRecord>> links;    // creation order
    std::vector<JointRecord*> unbuilt;                  // joints without a constraint, in no order
    std::vector<JointRecord*> toSync;                   // this sync round's joints, in creation order
    std::vector<uint64_t> picked;                       // bit per place in `joints`: picked for this round
    uint64_t syncs = 0;                                 // sync rounds taken
    uint64_t stampsSynced = kNeverSynced;               // the newest transform stamp when the last sync ended
    bool posesMoved = true;                             // some transform was touched since then
    std::vector<BodyRecord*> moving;                    // bodies the next pose write-back looks at
    uint64_t writeRounds = 0;                           // pose write-backs taken
    uint64_t steps = 0;                                 // game steps taken
    double eventSeconds = 0;                            // real time spent telling the game of steps' events
    uint64_t subSteps = 0;                              // Bullet steps taken, to mark `BodyRecord::loadedIn`
    int nextId = 1;
    bool compactPending = false;

    /// The step whose sub-steps run over the frames that follow it.
    struct Flight {
        bool active = false;
        bool spread = false; ///< left in flight after its first sub-step
        int done = 0, count = 0;
        float length = 0; ///< of one sub-step, s
        // Bullet's globals as the step began; other worlds may step between its sub-steps.
        float breaking = 0, deactivation = 0;
        bool noDeactivation = false;
        /// The clock as the step began: its events are told under it, so that what they start (waits,
        /// timers) runs from the frame it would have without the spread.
        Clock clock;
    };
    Flight flight;
    bool spreading = false; ///< the switch
    /// Welded chunks (docs/physics.md); off at first.
    bool chunking = false;
    static inline float chunkCell = 4.0f; ///< m: welds join one chunk only within a cell this size
    /// A body counts as at rest, for a chunk, after this long below this speed (and a turn of 0.5 rad/s):
    /// long enough that a block in flight at the top of its arc does not.
    static constexpr uint64_t kLinkSettling = 4; ///< sub-steps a new link goes unjudged
    static constexpr float kChunkRestSeconds = 0.15f, kChunkRestSpeed = 0.2f;
    bool formDue = false;                                 ///< chunks are to form at the next sync
    uint64_t formedAt = 0;                                // the step count when chunks last formed
    std::vector<BodyRecord*> splitDue;                    // chunks that lost a member or a weld
    std::vector<std::unique_ptr<BodyRecord>> chunkBodies; // creation order
    double splitSeconds = 0;                              // real time spent splitting chunks
    uint64_t splits = 0;
    uint64_t flights = 0;                        // spread steps begun
    std::vector<std::function<void()>> deferred; // changes made while a step was in flight, in order
    std::unordered_set<const void*> gone;        // components and entities removed meanwhile
    int frameSubSteps = 0;                       // sub-steps run in this frame
    uint64_t subStepFrames[4] = {};              // frames that ran 1, 2, 3, 4 or more sub-steps

    Vec3 gravity{0, -kEarthGravity, 0};
    /// Longest Bullet step a game step is split into, s.
    static constexpr float kLongestSubStep = 0.02f;
    float contactOffset = 0.02f;
    int iterations = 6;
    bool sleeping = true;
    float sleepLinear = 0.6f;
    float sleepAngular = 1.0f;
    float sleepSeconds = 1.0f;
};

} // namespace destruct::physics
