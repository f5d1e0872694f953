// DrawLists: each pass's culled instances as draw commands over the shared mesh buffers, a run per look.
#pragma once

#include "platform/gl/internal/gpu_mesh_cache.h"
#include "platform/render/frame_packet.h"

#include <cstdint>
#include <vector>

namespace destruct::gl {

/// One mesh's instances, laid out as GL's indirect indexed draw, so a run goes to the GPU as it is.
struct DrawCommand {
    uint32_t count = 0; ///< indices
    uint32_t instanceCount = 0;
    uint32_t firstIndex = 0;
    int32_t baseVertex = 0;
    uint32_t baseInstance = 0; ///< into the frame's instance list
};

/// Commands drawn with one material look: `batch` is a packet batch of that look, for its settings.
struct DrawRun {
    size_t batch = 0;
    size_t first = 0, count = 0; ///< into the frame's commands
};

/// Batch indices that share a look. Opaque batches of one look go together wherever they stand (depth
/// testing draws the same picture in any order); glass only in consecutive runs, keeping far to near.
std::vector<std::vector<size_t>> groupByLook(const std::vector<DrawBatch>& batches, bool keepOrder);

/// The frame's instances and commands for every pass; rebuilt each frame.
class DrawLists {
  public:
    void clear();
    /// Appends the instances of each group's batches whose bounds meet the frustum of `viewProjection`
    /// (only shadow casters when `casters`), and returns the group's runs that draw something.
    std::vector<DrawRun> add(const std::vector<DrawBatch>& batches,
                             const std::vector<std::vector<size_t>>& groups, const glm::mat4& viewProjection,
                             bool casters, GpuMeshCache& meshes);
    const std::vector<InstanceData>& instances() const { return instances_; }
    const std::vector<DrawCommand>& commands() const { return commands_; }

  private:
    std::vector<InstanceData> instances_;
    std::vector<DrawCommand> commands_;
};

} // namespace destruct::gl
