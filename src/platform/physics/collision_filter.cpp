// Pair rules for the broadphase: layers, bodies, statics and triggers.
#include "platform/physics/collision_filter.h"

namespace destruct::physics {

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

bool pairAllowed(const ObjectRef& a, const ObjectRef& b, const LayerMatrix& layers) {
    if (!a.solid || !b.solid) return false;
    if (a.ownerId != 0 && a.ownerId == b.ownerId) return false;
    if (!layers.collide(a.layer, b.layer)) return false;
    if (a.kind == ObjectKind::Trigger || b.kind == ObjectKind::Trigger)
        return a.ownerId != 0 || b.ownerId != 0;
    return a.dynamic || b.dynamic;
}

} // namespace destruct::physics
