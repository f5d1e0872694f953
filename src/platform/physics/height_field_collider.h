// HeightFieldCollider: a terrain grid of heights; its entity sits at the grid's lower corner. Static only.
#pragma once

#include "platform/physics/collider.h"

#include <memory>
#include <vector>

namespace destruct {

class HeightFieldCollider : public Collider {
    DESTRUCT_COMPONENT(HeightFieldCollider)
  public:
    /// Metres: x width, y height of a sample of 1, z length.
    Vec3 size{100, 30, 100};

    void visitFields(FieldVisitor& v) override;
    ShapeDesc describe() const override;
    bool matches(const ShapeDesc& built) const override;

    /// Replaces every sample: `resolution` x `resolution` values 0..1, row by row along z. The collider
    /// keeps its own copy; fewer than 2 x 2 samples leave it without a shape.
    void setHeights(int resolution, std::vector<float> samples);
    /// The samples in use (shared, never changed in place); null until set.
    const std::shared_ptr<const HeightGrid>& heights() const { return heights_; }

  private:
    std::shared_ptr<const HeightGrid> heights_;
};

} // namespace destruct
