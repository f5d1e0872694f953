// The null back end: the main view's figures without drawing.
#include "platform/render/render_backend.h"

#include <algorithm>

namespace destruct {

// Counts what a packet would draw, starting from zero each frame and skipping empty batches in the
// batch count.
void NullBackend::draw(const FramePacket& packet, int, int) {
    stats_ = {};
    for (const auto* list : {&packet.opaque, &packet.transparent})
        for (const DrawBatch& b : *list) {
            stats_.instances += int(b.instances.size());
            stats_.batches += b.instances.empty() ? 0 : 1;
        }
    stats_.shadowCascades = packet.shadows.count;
}

std::vector<uint8_t> NullBackend::readPixels(int width, int height) const {
    // Three zero bytes a pixel, so 4 by 2 gives 24; negative sizes count as 0 before the unsigned
    // conversion.
    return std::vector<uint8_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 3, 0);
}

} // namespace destruct
