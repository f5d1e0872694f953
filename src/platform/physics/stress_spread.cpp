// spreadOverAnchors: a joint's load shared among the welds it stands for.
#include "platform/physics/internal/stress_solver.h"

#include <cmath>

namespace destruct::physics {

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
        // An axis the anchors barely spread about (anchors all but on a line) would take the torque as
        // forces far beyond what it is: levers under a hundredth of the spread count as none.
        if (j[e][e] > 1e-2f * spread && j[e][e] > 1e-12f)
            mu += axis * (part / j[e][e]);
        else
            leftover += axis * part;
    }
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        Vec3 force = F / static_cast<float>(n) + cross(mu, anchors[i] - g);
        Vec3 normal = i < normals.size() ? normals[i] : Vec3{};
        out.push_back(bondLoad(force, leftover / static_cast<float>(n), normal));
    }
    return out;
}

} // namespace destruct::physics
