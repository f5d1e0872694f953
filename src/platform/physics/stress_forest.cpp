// StressSolver's spanning forest: what the passes leave unbalanced, carried to the supports, and the
// bonds whose loads statics decides.
#include "platform/physics/internal/stress_solver.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace destruct::physics {

/// Breadth first from every fixed node at once, so each node hangs from its nearest support; a part the
/// supports do not reach (a free chunk) grows from its first node.
void StressSolver::grow() {
    int n = nodeCount();
    std::vector<std::vector<int>> touching(static_cast<size_t>(n));
    for (int k = 0; k < bondCount(); ++k) {
        touching[bonds_[k].a].push_back(k);
        touching[bonds_[k].b].push_back(k);
    }
    visit_.clear();
    parentBond_.assign(static_cast<size_t>(n), -1);
    part_.assign(static_cast<size_t>(n), -1);
    partHeld_.clear();
    for (int i = 0; i < n; ++i)
        if (nodes_[i].mass <= 0) {
            part_[i] = static_cast<int>(partHeld_.size());
            partHeld_.push_back(true);
            visit_.push_back(i);
        }
    for (size_t q = 0, nextFree = 0;; ++q) {
        if (q == visit_.size()) {
            while (nextFree < static_cast<size_t>(n) && part_[nextFree] >= 0)
                ++nextFree;
            if (nextFree == static_cast<size_t>(n)) break;
            part_[nextFree] = static_cast<int>(partHeld_.size());
            partHeld_.push_back(false);
            visit_.push_back(static_cast<int>(nextFree));
        }
        int i = visit_[q];
        for (int k : touching[i]) {
            int j = bonds_[k].a == i ? bonds_[k].b : bonds_[k].a;
            if (part_[j] >= 0) continue;
            part_[j] = part_[i];
            parentBond_[j] = k;
            visit_.push_back(j);
        }
    }
    findDeterminate();
    grown_ = true;
}

/// The bonds whose load statics alone decides: the bridges of the graph with all fixed nodes made one
/// (Tarjan's low links, iteratively). A bond between two fixed nodes carries nothing.
void StressSolver::findDeterminate() {
    int n = nodeCount();
    auto vertex = [&](int i) { return nodes_[i].mass <= 0 ? n : i; };
    std::vector<std::vector<std::pair<int, int>>> next(static_cast<size_t>(n) + 1); // (vertex, bond)
    for (int k = 0; k < bondCount(); ++k) {
        int a = vertex(bonds_[k].a), b = vertex(bonds_[k].b);
        if (a == b) continue;
        next[a].push_back({b, k});
        next[b].push_back({a, k});
    }
    determinate_.assign(bonds_.size(), 0);
    std::vector<int> found(static_cast<size_t>(n) + 1, -1), low(static_cast<size_t>(n) + 1, 0);
    struct Frame {
        int v, via;
        size_t edge;
    };
    std::vector<Frame> stack;
    int clock = 0;
    for (int start = n; start >= 0; --start) {
        if (found[start] >= 0) continue;
        found[start] = low[start] = clock++;
        stack.push_back({start, -1, 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.edge < next[f.v].size()) {
                auto [to, k] = next[f.v][f.edge++];
                if (k == f.via) continue;
                if (found[to] < 0) {
                    found[to] = low[to] = clock++;
                    stack.push_back({to, k, 0});
                } else {
                    low[f.v] = std::min(low[f.v], found[to]);
                }
                continue;
            }
            Frame done = f;
            stack.pop_back();
            if (stack.empty()) break;
            int parent = stack.back().v;
            low[parent] = std::min(low[parent], low[done.v]);
            if (low[done.v] > found[parent]) determinate_[done.via] = 1;
        }
    }
    loops_ = false;
    determinates_ = false;
    for (int k = 0; k < bondCount(); ++k) {
        if (!determinate_[k] && vertex(bonds_[k].a) != vertex(bonds_[k].b)) loops_ = true;
        if (determinate_[k]) determinates_ = true;
    }
}

namespace {

/// Inverse of a symmetric 3x3 matrix applied to v; zero where it is singular.
Vec3 solveSymmetric(const float m[3][3], Vec3 v) {
    float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    float scale = std::fabs(m[0][0]) + std::fabs(m[1][1]) + std::fabs(m[2][2]);
    if (std::fabs(det) <= 1e-9f * scale * scale * scale || det == 0) return {};
    float c11 = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    float c12 = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    float c22 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    return Vec3{c00 * v.x + c01 * v.y + c02 * v.z, c01 * v.x + c11 * v.y + c12 * v.z,
                c02 * v.x + c12 * v.y + c22 * v.z} /
           det;
}

} // namespace

/// A part with no fixed node moves as a whole under what its loads do not balance; only what is left
/// over deforms it and must pass through its bonds.
void StressSolver::removeRigidMotion(std::vector<Twist>& v) const {
    struct Part {
        float mass = 0;
        Vec3 weighted, momentum, angular;
        float inertia[3][3] = {};
    };
    std::vector<Part> parts(partHeld_.size());
    for (int i = 0; i < nodeCount(); ++i) {
        if (partHeld_[part_[i]]) continue;
        Part& p = parts[part_[i]];
        p.mass += nodes_[i].mass;
        p.weighted += nodes_[i].position * nodes_[i].mass;
    }
    for (int i = 0; i < nodeCount(); ++i) {
        if (partHeld_[part_[i]]) continue;
        Part& p = parts[part_[i]];
        const StressNode& n = nodes_[i];
        Vec3 r = n.position - p.weighted / p.mass;
        p.momentum += v[i].lin * n.mass;
        p.angular += v[i].ang * n.inertia + cross(r, v[i].lin) * n.mass;
        float rv[3] = {r.x, r.y, r.z};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                p.inertia[a][b] += (a == b ? n.inertia + n.mass * dot(r, r) : 0.0f) - n.mass * rv[a] * rv[b];
    }
    for (int i = 0; i < nodeCount(); ++i) {
        if (partHeld_[part_[i]]) continue;
        const Part& p = parts[part_[i]];
        Vec3 spin = solveSymmetric(p.inertia, p.angular);
        Vec3 r = nodes_[i].position - p.weighted / p.mass;
        v[i].lin -= p.momentum / p.mass + cross(spin, r);
        v[i].ang -= spin;
    }
}

/// From the leaves in: each node's unbalanced load, with all it gathered from beyond, passes through the
/// bond towards its root; a fixed root takes it.
void StressSolver::carryUnbalanced(float dt) {
    std::vector<Twist>& left = unbalanced_;
    left = motion_;
    if (std::find(partHeld_.begin(), partHeld_.end(), false) != partHeld_.end()) removeRigidMotion(left);
    for (int i = 0; i < nodeCount(); ++i) // velocity left over the step, as force and torque
        left[i] = {left[i].lin * (nodes_[i].mass / dt),
                   left[i].ang * (std::max(nodes_[i].inertia, 0.0f) / dt)};
    std::fill(carried_.begin(), carried_.end(), Twist{});
    for (size_t q = visit_.size(); q-- > 0;) {
        int i = visit_[q];
        int k = parentBond_[i];
        if (k < 0) continue;
        const Row& r = rows_[k];
        int parent = r.a == i ? r.b : r.a;
        Vec3 at = nodes_[r.a].position + r.ra;
        Vec3 x = nodes_[i].position;
        Vec3 force = left[i].lin;
        Vec3 torque = left[i].ang + cross(x - at, force); // about the bond's solve point
        float toB = i == r.b ? -1.0f : 1.0f;              // the bond holds the node back
        carried_[k] = {force * toB, torque * toB};
        left[parent].lin += force;
        left[parent].ang += left[i].ang + cross(x - nodes_[parent].position, force);
    }
}

} // namespace destruct::physics
