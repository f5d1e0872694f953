// Frustum: the six planes of a view-projection matrix, for culling objects by their bounding spheres.
#pragma once

#include <array>
#include <glm/glm.hpp>

namespace destruct {

struct Frustum {
    /// Planes (normal xyz pointing inwards, distance w) of the clip volume of `viewProjection` (GL clip
    /// space, -w..w on every axis).
    static Frustum fromMatrix(const glm::mat4& viewProjection);
    /// False only when the sphere lies wholly outside one plane.
    bool intersectsSphere(glm::vec3 centre, float radius) const;

    std::array<glm::vec4, 6> planes{};
};

} // namespace destruct
