// The debris budget's way to take fragments away, which destruction, owner of the fragments, provides.
#pragma once

#include <functional>

namespace destruct {

class Entity;

/// Takes away a fragment the budget lets go of (evicted, cleared or trimmed): at once, or dissolving
/// when `instantDeath` is false. Destruction sets it so that the fragment is marked as no longer
/// registered first and does not call back into the registry while the budget walks it. Returns false
/// for an entity that is no fragment; the budget then removes it plainly, as it does while unset.
inline std::function<bool(Entity& fragment, bool instantDeath)> demolishDebris;

} // namespace destruct
