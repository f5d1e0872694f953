// StressSolver: sequential impulses over a chunk's weld graph.
#include "platform/physics/internal/stress_solver.h"

#include <algorithm>
#include <utility>

namespace destruct::physics {

BondLoad bondLoad(Vec3 force, Vec3 torque, Vec3 normal) {
    BondLoad l;
    l.force = force;
    l.torque = torque;
    float along = dot(force, normal);
    l.pull = std::max(0.0f, -along);
    l.compression = std::max(0.0f, along);
    l.shear = (force - normal * along).length();
    l.moment = torque.length();
    return l;
}

namespace {

double dot6(const StressSolver::Twist& a, const StressSolver::Twist& b) {
    return static_cast<double>(dot(a.lin, b.lin)) + static_cast<double>(dot(a.ang, b.ang));
}

} // namespace

void StressSolver::reset(int nodeCount, std::vector<StressBond> bonds) {
    size_t nodes = static_cast<size_t>(std::max(0, nodeCount));
    nodes_.assign(nodes, StressNode{});
    bonds_ = std::move(bonds);
    size_t n = bonds_.size();
    loads_.assign(n, BondLoad{});
    rows_.resize(n);
    impulse_.assign(n, Twist{});
    residual_.assign(n, Twist{});
    step_.assign(n, Twist{});
    direction_.assign(n, Twist{});
    change_.assign(n, Twist{});
    response_.assign(nodes, Twist{});
    warm_.assign(n, Twist{});
    carried_.assign(n, Twist{});
    motion_.assign(nodes, Twist{});
    invMass_.assign(nodes, 0.0f);
    invInertia_.assign(nodes, 0.0f);
    grown_ = false;
    shaped_ = false;
    started_ = false;
    lastRz_ = 0;
}

void StressSolver::setNode(int i, const StressNode& n) {
    StressNode& o = nodes_[i];
    if ((o.mass <= 0) != (n.mass <= 0)) grown_ = false;
    if (!(o.position == n.position) || o.mass != n.mass || o.inertia != n.inertia) shaped_ = false;
    o = n;
}

/// The nodes' motion over the step under their loads and the warm start's impulses.
void StressSolver::prepare(float dt) {
    loadEnergy_ = 0;
    if (dt != lastDt_) lastRz_ = 0; // directions are impulses over the step
    lastDt_ = dt;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const StressNode& n = nodes_[i];
        bool fixed = n.mass <= 0;
        invMass_[i] = fixed ? 0.0f : 1.0f / n.mass;
        invInertia_[i] = fixed || n.inertia <= 0 ? 0.0f : 1.0f / n.inertia;
        motion_[i] = {n.force * (dt * invMass_[i]), n.torque * (dt * invInertia_[i])};
        loadEnergy_ += dot6(motion_[i], {n.force * dt, n.torque * dt});
    }
    if (!shaped_) shape();
    for (int k = 0; k < bondCount(); ++k) {
        impulse_[k] = {warm_[k].lin * dt, warm_[k].ang * dt};
        apply(rows_[k], motion_, impulse_[k]);
    }
}

/// Each bond is solved at the point on the line between its nodes' centres where, with scalar inertias,
/// its linear and angular parts decouple: there its six-by-six block is diagonal in the bond's own axes.
void StressSolver::shape() {
    for (int k = 0; k < bondCount(); ++k) {
        const StressBond& s = bonds_[k];
        Row& r = rows_[k];
        r.a = s.a;
        r.b = s.b;
        Vec3 xa = nodes_[s.a].position, xb = nodes_[s.b].position;
        float ia = invInertia_[s.a], ib = invInertia_[s.b];
        Vec3 p = ia + ib > 0 ? (xa * ia + xb * ib) / (ia + ib) : (xa + xb) * 0.5f;
        r.ra = p - xa;
        r.rb = p - xb;
        r.axis = (xb - xa).normalized();
        r.fromAnchor = p - s.anchor;
        float linear = invMass_[s.a] + invMass_[s.b];
        float lever = ia * dot(r.ra, r.ra) + ib * dot(r.rb, r.rb);
        r.invAlong = linear > 0 ? 1.0f / linear : 0.0f;
        r.invAcross = linear + lever > 0 ? 1.0f / (linear + lever) : 0.0f;
        r.invAngular = ia + ib > 0 ? 1.0f / (ia + ib) : 0.0f;
    }
    shaped_ = true;
    lastRz_ = 0; // the search direction was for other rows
}

inline void StressSolver::apply(const Row& r, std::vector<Twist>& m, Twist i) const {
    Twist& a = m[r.a];
    Twist& b = m[r.b];
    a.lin -= i.lin * invMass_[r.a];
    a.ang -= (cross(r.ra, i.lin) + i.ang) * invInertia_[r.a];
    b.lin += i.lin * invMass_[r.b];
    b.ang += (cross(r.rb, i.lin) + i.ang) * invInertia_[r.b];
}

inline StressSolver::Twist StressSolver::relative(const Row& r, const std::vector<Twist>& m) const {
    const Twist& a = m[r.a];
    const Twist& b = m[r.b];
    return {(b.lin + cross(b.ang, r.rb)) - (a.lin + cross(a.ang, r.ra)), b.ang - a.ang};
}

/// The impulse that takes a bond's relative motion `u` away on its own: its inverse block.
inline StressSolver::Twist StressSolver::precondition(const Row& r, Twist u) const {
    Vec3 along = r.axis * dot(u.lin, r.axis);
    return {along * r.invAlong + (u.lin - along) * r.invAcross, u.ang * r.invAngular};
}

/// Conjugate gradients over the bonds' impulses, each step preconditioned by the bond's own exact
/// solve (what one sequential-impulse visit of that bond alone would do). From the warm start each
/// pass changes the impulses only in ways the loads can tell apart, so the part of the warm start that
/// balances nothing (a load circling a loop) stays as it was: none, from a reset. Sequential passes
/// instead leave such circling loads behind, different for every order and relaxation.
void StressSolver::passes(int count) {
    int n = bondCount();
    double rz = 0;
    for (int k = 0; k < n; ++k) {
        Twist u = relative(rows_[k], motion_);
        residual_[k] = {-u.lin, -u.ang};
        step_[k] = precondition(rows_[k], residual_[k]);
        rz += dot6(residual_[k], step_[k]);
    }
    // The last solve's search direction carries on, so the passes of successive steps add up to one
    // long run instead of short restarts, which stall on tall parts. Each step's length is measured
    // along the direction taken, so loads that changed cost conjugacy, never accuracy. But a kept
    // direction scaled up brings its rounding noise along (loads circling loops, which the step length
    // cannot see): the run starts afresh when the loads changed (the residual is well over what the last
    // solve left) or the residual has grown past where the run began.
    double previous = lastRz_ > 0 && rz <= 2 * leftRz_ && rz <= runStartRz_ ? lastRz_ : 0.0;
    if (previous == 0) runStartRz_ = rz;
    lastRz_ = 0;
    // Float residuals stop shrinking near a millionth of the load; past that the search directions are
    // noise and the step lengths blow up.
    double enough = 1e-11 * std::max(loadEnergy_, rz);
    for (int pass = 0; pass < count && rz > enough; ++pass) {
        float beta = previous > 0 ? static_cast<float>(rz / previous) : 0.0f;
        std::fill(response_.begin(), response_.end(), Twist{});
        for (int k = 0; k < n; ++k) {
            direction_[k].lin = step_[k].lin + direction_[k].lin * beta;
            direction_[k].ang = step_[k].ang + direction_[k].ang * beta;
        }
        for (int k = 0; k < n; ++k)
            apply(rows_[k], response_, direction_[k]);
        double curvature = 0, slope = 0;
        for (int k = 0; k < n; ++k) {
            change_[k] = relative(rows_[k], response_);
            curvature += dot6(direction_[k], change_[k]);
            slope += dot6(direction_[k], residual_[k]);
        }
        if (!(curvature > 0)) return;
        float alpha = static_cast<float>(slope / curvature);
        double next = 0;
        for (int k = 0; k < n; ++k) {
            impulse_[k].lin += direction_[k].lin * alpha;
            impulse_[k].ang += direction_[k].ang * alpha;
            residual_[k].lin -= change_[k].lin * alpha;
            residual_[k].ang -= change_[k].ang * alpha;
            step_[k] = precondition(rows_[k], residual_[k]);
            next += dot6(residual_[k], step_[k]);
        }
        for (size_t i = 0; i < motion_.size(); ++i) {
            motion_[i].lin += response_[i].lin * alpha;
            motion_[i].ang += response_[i].ang * alpha;
        }
        previous = rz;
        lastRz_ = rz;
        leftRz_ = next;
        rz = next;
    }
}

void StressSolver::finish(float dt) {
    for (int k = 0; k < bondCount(); ++k) {
        warm_[k] = {impulse_[k].lin / dt, impulse_[k].ang / dt};
        Vec3 force = warm_[k].lin, torque = warm_[k].ang;
        if (determinate_[k]) {
            force += carried_[k].lin;
            torque += carried_[k].ang;
        }
        loads_[k] = bondLoad(force, torque + cross(rows_[k].fromAnchor, force), bonds_[k].normal);
    }
}

float StressSolver::solve(int count, float dt) {
    if (dt <= 0 || bonds_.empty()) return 0.0f;
    if (!grown_) grow();
    prepare(dt);
    float largest = 0;
    if (loops_) {
        passes(started_ ? count : std::max(count, kFirstPasses));
        for (int k = 0; k < bondCount(); ++k)
            largest = std::max(largest, step_[k].lin.length());
    }
    started_ = true;
    if (determinates_) carryUnbalanced(dt);
    finish(dt);
    return largest / dt;
}

} // namespace destruct::physics
