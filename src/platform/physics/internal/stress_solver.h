// StressSolver: the loads the welds inside one rigid chunk carry, estimated from the loads on its blocks.
#pragma once

#include "platform/core/math.h"

#include <vector>

namespace destruct::physics {

/// One block of a chunk, or a fixed support.
struct StressNode {
    Vec3 position;     ///< world centre of mass, m
    float mass = 0;    ///< kg; 0 = fixed: held by the world (a ground weld) or by what lies outside the graph
    float inertia = 0; ///< kg m^2, the block's mean principal moment, for the angular part
    Vec3 force;        ///< N: the external load on it this step, already relative to the chunk's rigid
                       ///< motion (weight, contact and explosion pushes, minus mass x the chunk's
                       ///< acceleration at this node)
    Vec3 torque;       ///< N m about `position`, likewise
};

/// A weld: anchor in world metres; normal unit, from a towards b across their shared face.
struct StressBond {
    int a = 0, b = 0;
    Vec3 anchor;
    Vec3 normal;
};

/// What a bond carries from a onto b: `force` is what the weld puts on b (a gets the opposite), `torque`
/// likewise, about the anchor. `pull` is the part of the force holding b back from leaving a along the
/// normal, `compression` the part pressing b away from a (carried by contact in the game, so it never
/// breaks a weld), `shear` the part across the normal, `moment` |torque|.
struct BondLoad {
    Vec3 force;
    Vec3 torque;
    float pull = 0, shear = 0, compression = 0, moment = 0;
};

/// A force and torque on b split into the parts a weld's limits are judged by.
BondLoad bondLoad(Vec3 force, Vec3 torque, Vec3 normal);

/// The loads the welds of one chunk carry. Each bond is a rigid six-degree-of-freedom constraint between
/// its two nodes; the passes look for the bond impulses that cancel the relative motion the external
/// loads would give the nodes over one step (a bond's force is its impulse over the step), warm-started
/// from the last solve, so steady loads converge over steps with few passes each. Fixed nodes take
/// anything. Where loops leave the loads undecided by statics, the passes settle on the least-squares
/// share, each bond weighted by its own block (welds between light blocks take less, as softer ones). A bond
/// on no loop (a column, a cantilever, a deck hanging from one end) has its load decided by statics alone: it
/// is reported exact at once, whatever the passes have reached, by carrying what they leave unbalanced along
/// a spanning forest grown from the fixed nodes. Positions, anchors, normals, forces and torques may be in
/// any one frame fixed to the chunk: the world for a chunk at rest, the chunk's own frame for one that moves,
/// so the warm start still fits as it turns.
class StressSolver {
  public:
    /// Passes a sub-step that keep 6,000 welds in stone chunks within a few newtons of the converged
    /// loads while contacts swing (bench/stress_bench.cpp).
    static constexpr int kPasses = 4;
    /// The first solve after a reset has nothing to start from: it runs at least this many.
    static constexpr int kFirstPasses = 32;

    /// A new graph (bond ends in [0, nodeCount)); every node starts fixed and unloaded. Forgets the warm
    /// start.
    void reset(int nodeCount, std::vector<StressBond> bonds);
    void setNode(int i, const StressNode& n);
    /// `passes` from the last solution (at least kFirstPasses after a reset); returns the largest force
    /// residual left, N: the most a weld's own solve would still change its force (0 where the graph has
    /// no loops, where statics alone is exact).
    float solve(int passes, float dt);
    const BondLoad& load(int bond) const { return loads_[bond]; }
    int bondCount() const { return static_cast<int>(bonds_.size()); }
    int nodeCount() const { return static_cast<int>(nodes_.size()); }

    /// A linear and an angular part: a node's velocities, a bond's impulses or loads.
    struct Twist {
        Vec3 lin, ang;
    };

  private:
    /// A bond prepared for the passes: both nodes' lever arms to the point where its linear and angular
    /// parts decouple, and its effective masses there.
    struct Row {
        int a, b;
        Vec3 ra, rb;      ///< solve point minus each node's centre
        Vec3 axis;        ///< unit, from a's centre to b's
        float invAlong;   ///< inverse effective mass along `axis`
        float invAcross;  ///< and across it
        float invAngular; ///< inverse effective inertia
        Vec3 fromAnchor;  ///< solve point minus anchor, to move the torque onto the anchor
    };
    void prepare(float dt);
    void shape();
    void apply(const Row& r, std::vector<Twist>& m, Twist impulse) const;
    Twist relative(const Row& r, const std::vector<Twist>& m) const;
    Twist precondition(const Row& r, Twist relativeMotion) const;
    void passes(int count);
    void finish(float dt);
    // The spanning forest (stress_forest.cpp).
    void grow();
    void findDeterminate();
    void carryUnbalanced(float dt);
    void removeRigidMotion(std::vector<Twist>& unbalanced) const;

    std::vector<StressNode> nodes_;
    std::vector<StressBond> bonds_;
    std::vector<BondLoad> loads_;
    std::vector<Row> rows_;
    std::vector<float> invMass_, invInertia_;
    std::vector<Twist> impulse_; ///< per bond: the passes' impulse on b, linear at its solve point
    std::vector<Twist> warm_;    ///< the last solve's impulses over its step, for the next warm start
    std::vector<Twist> motion_;  ///< per node: its velocity with the passes' impulses so far
    std::vector<Twist> carried_; ///< per bond: the load the forest carries this solve, N and N m
    // Conjugate gradient state, per bond, and the nodes' response to a search direction.
    std::vector<Twist> residual_, step_, direction_, change_, response_;
    // The forest: nodes from the roots outward, each non-root's bond towards its root, each node's part.
    std::vector<int> visit_, parentBond_, part_;
    std::vector<bool> partHeld_;    ///< a part is held when its root is fixed
    std::vector<char> determinate_; ///< per bond: on no loop, so statics alone decides its load
    std::vector<Twist> unbalanced_; ///< per node, while carrying: what is left to pass on, about it
    double lastRz_ = 0;             ///< the residual norm the last direction was built from; 0: start afresh
    double leftRz_ = 0;     ///< the residual norm the last solve left: what unchanged loads would show
    double runStartRz_ = 0; ///< the residual norm where the current run of directions began
    float lastDt_ = 0;
    double loadEnergy_ = 0;     ///< the loads' kinetic energy over one step, the residuals' scale
    bool loops_ = false;        ///< some bond lies on a loop: there is work for the passes
    bool determinates_ = false; ///< some bond lies on none: the forest carries its load
    bool grown_ = false;
    bool started_ = false; ///< a solve since the reset: there is a warm start
    bool shaped_ = false;  ///< rows fit the nodes' positions, masses and inertias
};

/// A load carried jointly by several welds (a joint between two chunks that stands for them): force F and
/// torque T about `centre`, shared among the anchors as the least-squares (minimum-norm) forces that sum
/// to F and whose moments about `centre` sum to T; what the anchors' spread cannot carry as forces (one
/// anchor, or anchors on a line) is shared as equal torques. Returns one BondLoad per anchor (normals as
/// given).
std::vector<BondLoad> spreadOverAnchors(const std::vector<Vec3>& anchors, const std::vector<Vec3>& normals,
                                        Vec3 centre, Vec3 F, Vec3 T);

} // namespace destruct::physics
