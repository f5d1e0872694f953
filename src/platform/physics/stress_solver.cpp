// StressSolver: sequential impulses over a chunk's weld graph, and a joint's load spread over its welds.
#include "platform/physics/internal/stress_solver.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace destruct::physics {

namespace {

BondLoad describe(Vec3 force, Vec3 torque, Vec3 normal) {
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

} // namespace

void StressSolver::reset(int nodeCount, std::vector<StressBond> bonds) {
    nodes_.assign(static_cast<size_t>(std::max(0, nodeCount)), StressNode{});
    bonds_ = std::move(bonds);
    size_t n = bonds_.size();
    loads_.assign(n, BondLoad{});
    rows_.resize(n);
    impulse_.assign(n, Vec3{});
    angular_.assign(n, Vec3{});
    warmForce_.assign(n, Vec3{});
    warmTorque_.assign(n, Vec3{});
    motion_.assign(nodes_.size(), Motion{});
    invMass_.assign(nodes_.size(), 0.0f);
    invInertia_.assign(nodes_.size(), 0.0f);
    ordered_ = false;
}

void StressSolver::setNode(int i, const StressNode& n) {
    bool wasFixed = nodes_[i].mass <= 0;
    nodes_[i] = n;
    if (wasFixed != (n.mass <= 0)) ordered_ = false;
}

/// Bonds from the supports outward: by the distance (in bonds) of their nearer end from a fixed node, so
/// a pass carries a support's hold out along the graph, and the backward pass brings the far loads in.
void StressSolver::order() {
    int n = nodeCount();
    std::vector<std::vector<int>> adjacent(static_cast<size_t>(n));
    for (int k = 0; k < bondCount(); ++k) {
        adjacent[bonds_[k].a].push_back(bonds_[k].b);
        adjacent[bonds_[k].b].push_back(bonds_[k].a);
    }
    std::vector<int> depth(static_cast<size_t>(n), -1);
    std::vector<int> queue;
    for (int i = 0; i < n; ++i)
        if (nodes_[i].mass <= 0) {
            depth[i] = 0;
            queue.push_back(i);
        }
    if (queue.empty() && n > 0) {
        depth[0] = 0; // a free chunk: any node will do as the start
        queue.push_back(0);
    }
    for (size_t q = 0; q < queue.size(); ++q) {
        int i = queue[q];
        for (int j : adjacent[i])
            if (depth[j] < 0) {
                depth[j] = depth[i] + 1;
                queue.push_back(j);
            }
        if (q + 1 == queue.size())
            for (int j = 0; j < n; ++j) // a part the supports do not reach starts again from its first node
                if (depth[j] < 0) {
                    depth[j] = 0;
                    queue.push_back(j);
                    break;
                }
    }
    order_.resize(bonds_.size());
    for (int k = 0; k < bondCount(); ++k)
        order_[k] = k;
    auto nearer = [&](int k) { return std::min(depth[bonds_[k].a], depth[bonds_[k].b]); };
    std::stable_sort(order_.begin(), order_.end(), [&](int x, int y) { return nearer(x) < nearer(y); });
    ordered_ = true;
}

/// Each bond is solved at the point on the line between its nodes' centres where, with scalar inertias,
/// its linear and angular parts decouple: there the six-by-six block is diagonal in the bond's own
/// axes and each pass solves it exactly.
void StressSolver::prepare(float dt) {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const StressNode& n = nodes_[i];
        bool fixed = n.mass <= 0;
        invMass_[i] = fixed ? 0.0f : 1.0f / n.mass;
        invInertia_[i] = fixed || n.inertia <= 0 ? 0.0f : 1.0f / n.inertia;
        motion_[i].v = n.force * (dt * invMass_[i]);
        motion_[i].w = n.torque * (dt * invInertia_[i]);
    }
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
        impulse_[k] = warmForce_[k] * dt;
        angular_[k] = warmTorque_[k] * dt;
        apply(r, impulse_[k], angular_[k]);
    }
}

void StressSolver::apply(const Row& r, Vec3 p, Vec3 l) {
    Motion& a = motion_[r.a];
    Motion& b = motion_[r.b];
    a.v -= p * invMass_[r.a];
    a.w -= (cross(r.ra, p) + l) * invInertia_[r.a];
    b.v += p * invMass_[r.b];
    b.w += (cross(r.rb, p) + l) * invInertia_[r.b];
}

/// One Gauss-Seidel pass; returns the largest linear impulse it changed.
float StressSolver::pass(bool forward) {
    float largest = 0;
    int n = bondCount();
    for (int s = 0; s < n; ++s) {
        int k = order_[forward ? s : n - 1 - s];
        const Row& r = rows_[k];
        const Motion& a = motion_[r.a];
        const Motion& b = motion_[r.b];
        Vec3 du = (b.v + cross(b.w, r.rb)) - (a.v + cross(a.w, r.ra));
        Vec3 along = r.axis * dot(du, r.axis);
        Vec3 dp = -(along * r.invAlong + (du - along) * r.invAcross);
        Vec3 dl = -(b.w - a.w) * r.invAngular;
        impulse_[k] += dp;
        angular_[k] += dl;
        apply(r, dp, dl);
        largest = std::max(largest, dp.length());
    }
    return largest;
}

void StressSolver::finish(float dt) {
    for (int k = 0; k < bondCount(); ++k) {
        const Row& r = rows_[k];
        Vec3 force = impulse_[k] / dt;
        Vec3 torque = angular_[k] / dt;
        warmForce_[k] = force;
        warmTorque_[k] = torque;
        loads_[k] = describe(force, torque + cross(r.fromAnchor, force), bonds_[k].normal);
    }
}

float StressSolver::solve(int passes, float dt) {
    if (dt <= 0 || bonds_.empty()) return 0.0f;
    if (!ordered_) order();
    prepare(dt);
    float largest = 0;
    for (int i = 0; i < passes; ++i)
        largest = pass(i % 2 == 0);
    finish(dt);
    return largest / dt;
}

namespace {

/// Eigen decomposition of a symmetric 3x3 matrix by Jacobi rotations: m becomes diagonal, the columns
/// of v its eigenvectors.
void symmetricEigen(float m[3][3], float v[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            v[i][j] = i == j ? 1.0f : 0.0f;
    for (int sweep = 0; sweep < 12; ++sweep) {
        float off = std::fabs(m[0][1]) + std::fabs(m[0][2]) + std::fabs(m[1][2]);
        if (off < 1e-12f) return;
        for (int p = 0; p < 2; ++p)
            for (int q = p + 1; q < 3; ++q) {
                if (std::fabs(m[p][q]) < 1e-20f) continue;
                float theta = (m[q][q] - m[p][p]) / (2 * m[p][q]);
                float t = (theta >= 0 ? 1.0f : -1.0f) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                float c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (int k = 0; k < 3; ++k) { // columns p and q
                    float mkp = m[k][p], mkq = m[k][q];
                    m[k][p] = c * mkp - s * mkq;
                    m[k][q] = s * mkp + c * mkq;
                }
                for (int k = 0; k < 3; ++k) { // rows p and q
                    float mpk = m[p][k], mqk = m[q][k];
                    m[p][k] = c * mpk - s * mqk;
                    m[q][k] = s * mpk + c * mqk;
                }
                for (int k = 0; k < 3; ++k) {
                    float vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
    }
}

Vec3 column(const float v[3][3], int j) {
    return {v[0][j], v[1][j], v[2][j]};
}

} // namespace

std::vector<BondLoad> spreadOverAnchors(const std::vector<Vec3>& anchors, const std::vector<Vec3>& normals,
                                        Vec3 centre, Vec3 F, Vec3 T) {
    size_t n = anchors.size();
    std::vector<BondLoad> out;
    if (n == 0) return out;
    // About the anchors' centroid the forces' sum and their moments separate: each anchor takes F / n,
    // plus mu x q for the torque, where J mu = T with J = sum (|q|^2 I - q q^T).
    Vec3 g;
    for (Vec3 a : anchors)
        g += a;
    g /= static_cast<float>(n);
    Vec3 tg = T + cross(centre - g, F);
    float j[3][3] = {};
    float spread = 0;
    for (Vec3 a : anchors) {
        Vec3 q = a - g;
        float qv[3] = {q.x, q.y, q.z};
        float qq = dot(q, q);
        spread += qq;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                j[r][c] += (r == c ? qq : 0.0f) - qv[r] * qv[c];
    }
    float v[3][3];
    symmetricEigen(j, v);
    // Torque about an axis the anchors have no lever for (all of it for one anchor, the line's own axis
    // for anchors on a line) is carried as equal torques.
    Vec3 mu, leftover;
    for (int e = 0; e < 3; ++e) {
        Vec3 axis = column(v, e);
        float part = dot(tg, axis);
        if (j[e][e] > 1e-6f * spread && j[e][e] > 1e-12f)
            mu += axis * (part / j[e][e]);
        else
            leftover += axis * part;
    }
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        Vec3 force = F / static_cast<float>(n) + cross(mu, anchors[i] - g);
        Vec3 normal = i < normals.size() ? normals[i] : Vec3{};
        out.push_back(describe(force, leftover / static_cast<float>(n), normal));
    }
    return out;
}

} // namespace destruct::physics
