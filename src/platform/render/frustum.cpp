// Frustum planes from the rows of a view-projection matrix.
#include "platform/render/frustum.h"

namespace destruct {

Frustum Frustum::fromMatrix(const glm::mat4& m) {
    // Row i of m (glm stores columns): a clip coordinate is dot(row, p).
    auto row = [&m](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Frustum f;
    glm::vec4 w = row(3);
    for (int axis = 0; axis < 3; ++axis) {
        f.planes[size_t(axis * 2)] = w + row(axis);     // -w <= x
        f.planes[size_t(axis * 2 + 1)] = w - row(axis); // x <= w
    }
    for (auto& p : f.planes)
        p /= glm::length(glm::vec3(p));
    return f;
}

bool Frustum::intersectsSphere(glm::vec3 c, float r) const {
    for (const auto& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
}

} // namespace destruct
