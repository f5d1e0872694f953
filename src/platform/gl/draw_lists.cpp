// Culling each pass's instances and grouping their meshes' draws by material look.
#include "platform/gl/internal/draw_lists.h"

#include "platform/render/frustum.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

namespace destruct::gl {

namespace {

/// What a draw's uniforms are made of: batches equal in these draw in one run.
auto lookOf(const DrawBatch& b) {
    // The tie holds references into the batch, so it must not outlive it; groupByLook copies it
    // into a Look of values before using it as a map key.
    return std::tie(b.kind, b.texture, b.tiling, b.smoothness, b.receiveShadows);
}

} // namespace

// With looks A, B, A the result is {0, 2}, {1} when order is free, and {0}, {1}, {2} when
// `keepOrder` is set, since only the last group is then open to new batches.
std::vector<std::vector<size_t>> groupByLook(const std::vector<DrawBatch>& batches, bool keepOrder) {
    std::vector<std::vector<size_t>> groups;
    using Look = std::tuple<MaterialKind, std::string, float, float, bool>;
    std::map<Look, size_t> index;
    for (size_t i = 0; i < batches.size(); ++i) {
        Look look = lookOf(batches[i]);
        if (keepOrder) {
            if (groups.empty() || lookOf(batches[groups.back().front()]) != lookOf(batches[i]))
                groups.emplace_back();
            groups.back().push_back(i);
            continue;
        }
        // The group count is read before any push, so it is the number the new group will get; for
        // a look already seen, try_emplace leaves the stored number alone.
        auto [it, fresh] = index.try_emplace(look, groups.size());
        if (fresh) groups.emplace_back();
        groups[it->second].push_back(i);
    }
    return groups;
}

void DrawLists::clear() {
    instances_.clear();
    commands_.clear();
}

// Runs index into the shared command list, so they hold only until the next clear(); each pass
// appends after the ones before it.
std::vector<DrawRun> DrawLists::add(const std::vector<DrawBatch>& batches,
                                    const std::vector<std::vector<size_t>>& groups,
                                    const glm::mat4& viewProjection, bool casters, GpuMeshCache& meshes) {
    Frustum f = Frustum::fromMatrix(viewProjection);
    std::vector<DrawRun> runs;
    for (const auto& group : groups) {
        DrawRun run{group.front(), commands_.size(), 0};
        for (size_t i : group) {
            const DrawBatch& b = batches[i];
            if (casters && !b.castShadows) continue;
            const GpuMesh& m = meshes.get(b.mesh);
            if (m.indexCount == 0) continue;
            size_t first = instances_.size();
            glm::vec4 sphere = m.bounds;
            for (const InstanceData& inst : b.instances) {
                // The longest model axis scales the radius, so the sphere still covers a stretched
                // mesh: scales 1, 3, 2 turn radius 0.5 into 1.5.
                float s =
                    std::max({glm::length(glm::vec3(inst.model[0])), glm::length(glm::vec3(inst.model[1])),
                              glm::length(glm::vec3(inst.model[2]))});
                glm::vec3 centre = glm::vec3(inst.model * glm::vec4(glm::vec3(sphere), 1));
                if (f.intersectsSphere(centre, sphere.w * s)) instances_.push_back(inst);
            }
            // A batch with nothing visible adds no command, which keeps a run's commands
            // contiguous and free of empty draws.
            if (instances_.size() == first) continue;
            commands_.push_back({uint32_t(m.indexCount), uint32_t(instances_.size() - first), m.firstIndex,
                                 m.baseVertex, uint32_t(first)});
        }
        run.count = commands_.size() - run.first;
        if (run.count > 0) runs.push_back(run);
    }
    return runs;
}

} // namespace destruct::gl
