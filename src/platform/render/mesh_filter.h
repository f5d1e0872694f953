// MeshFilter: names the mesh an entity is drawn (and may collide) with.
#pragma once

#include "platform/core/mesh_data.h"
#include "platform/scene/component.h"

#include <memory>
#include <string>

namespace destruct {

class MeshFilter : public Component {
    DESTRUCT_COMPONENT(MeshFilter)
  public:
    std::string mesh = "cube"; ///< a MeshLibrary name

    void visitFields(FieldVisitor& v) override;
    /// The mesh data, or null when the name is unknown. Cached until `mesh` changes.
    std::shared_ptr<const MeshData> meshData() const;

  private:
    mutable std::string resolvedName_;
    mutable std::shared_ptr<const MeshData> resolved_;
};

} // namespace destruct
