// MeshFilter fields and mesh lookup.
#include "platform/render/mesh_filter.h"

#include "platform/scene/component_registry.h"

namespace destruct {

// Exposes the mesh name as a designer field and resolves it to library data on demand.
DESTRUCT_REGISTER_COMPONENT(MeshFilter);

void MeshFilter::visitFields(FieldVisitor& v) {
    v.field("mesh", mesh);
}

std::shared_ptr<const MeshData> MeshFilter::meshData() const {
    // An unknown name leaves the cache null, so each call looks again.
    if (!resolved_ || resolvedName_ != mesh) {
        resolved_ = MeshLibrary::global().find(mesh);
        resolvedName_ = mesh;
    }
    return resolved_;
}

} // namespace destruct
