// Pair rules for the broadphase: layers, bodies, statics and triggers.
#include "platform/physics/internal/collision_filter.h"

namespace destruct::physics {

// Decides which pairs may meet. FilterWord::of packs an object's layer and flags into one word,
// and pairAllowed tests two such words against the layer matrix, which set() keeps symmetric by
// writing both rows.
void LayerMatrix::set(int a, int b, bool on) {
    a &= 31;
    b &= 31;
    if (on) {
        rows[a] |= 1u << b;
        rows[b] |= 1u << a;
    } else {
        rows[a] &= ~(1u << b);
        rows[b] &= ~(1u << a);
    }
}

namespace {
constexpr uint32_t kTrigger = FilterWord::kTrigger, kDynamic = FilterWord::kDynamic,
                   kSolid = FilterWord::kSolid;
}

FilterWord FilterWord::of(const ObjectRef& r) {
    FilterWord w;
    w.bits = uint32_t(r.layer & 31) | (r.kind == ObjectKind::Trigger ? kTrigger : 0) |
             (r.dynamic ? kDynamic : 0) | (r.solid ? kSolid : 0);
    w.ownerId = r.ownerId;
    return w;
}

bool pairAllowed(FilterWord a, FilterWord b, const LayerMatrix& layers) {
    if (!(a.bits & b.bits & kSolid)) return false;
    // Parts of one owner never meet; id 0 means no owner, so two zeros are not rejected here.
    if (a.ownerId != 0 && a.ownerId == b.ownerId) return false;
    if (!layers.collide(int(a.bits & 31), int(b.bits & 31))) return false;
    // A trigger needs an owner on at least one side, dynamic or not; other pairs need a dynamic
    // side.
    if ((a.bits | b.bits) & kTrigger) return a.ownerId != 0 || b.ownerId != 0;
    return ((a.bits | b.bits) & kDynamic) != 0;
}

} // namespace destruct::physics
