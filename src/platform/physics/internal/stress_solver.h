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

/// Sequential impulses over the bond graph: each bond a rigid six-degree-of-freedom constraint between
/// its two nodes, solved for the impulses that cancel the relative motion the external loads would give
/// the nodes over one step; a bond's force is its impulse over the step. Fixed nodes take anything.
/// Solutions carry over from solve to solve (warm start), so steady loads converge over steps with few
/// passes each. Positions, anchors, normals, forces and torques may be in any one frame fixed to the chunk:
/// the world for a chunk at rest, the chunk's own frame for one that moves, so the warm start still fits
/// as it turns.
class StressSolver {
  public:
    /// A new graph (bond ends in [0, nodeCount)); every node starts fixed and unloaded. Forgets the warm
    /// start.
    void reset(int nodeCount, std::vector<StressBond> bonds);
    void setNode(int i, const StressNode& n);
    /// `passes` from the last solution; returns the largest force residual left, N.
    float solve(int passes, float dt);
    const BondLoad& load(int bond) const { return loads_[bond]; }
    int bondCount() const { return static_cast<int>(bonds_.size()); }
    int nodeCount() const { return static_cast<int>(nodes_.size()); }

  private:
    /// A bond prepared for a pass: both bodies' lever arms to the point where its linear and angular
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
    struct Motion {
        Vec3 v, w;
    };

    void prepare(float dt);
    void order();
    void apply(const Row& r, Vec3 linear, Vec3 angular);
    float pass(bool forward);
    void finish(float dt);

    std::vector<StressNode> nodes_;
    std::vector<StressBond> bonds_;
    std::vector<BondLoad> loads_;
    std::vector<Row> rows_;
    std::vector<int> order_;       ///< bonds in pass order, from the supports outward
    std::vector<Vec3> impulse_;    ///< per bond: linear impulse on b at its solve point
    std::vector<Vec3> angular_;    ///< per bond: angular impulse on b
    std::vector<Vec3> warmForce_;  ///< the last solve's forces, for the next warm start
    std::vector<Vec3> warmTorque_; ///< and its torques about the solve point
    std::vector<Motion> motion_;
    std::vector<float> invMass_, invInertia_;
    bool ordered_ = false;
};

/// A load carried jointly by several welds (a joint between two chunks that stands for them): force F and
/// torque T about `centre`, shared among the anchors as the least-squares (minimum-norm) forces that sum
/// to F and whose moments about `centre` sum to T; what the anchors' spread cannot carry as forces (one
/// anchor, or anchors on a line) is shared as equal torques. Returns one BondLoad per anchor (normals as
/// given).
std::vector<BondLoad> spreadOverAnchors(const std::vector<Vec3>& anchors, const std::vector<Vec3>& normals,
                                        Vec3 centre, Vec3 F, Vec3 T);

} // namespace destruct::physics
