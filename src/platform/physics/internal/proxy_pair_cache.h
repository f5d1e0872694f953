// ProxyPairCache: Bullet's hashed pair cache that knows each proxy's pairs, for cheap removals.
#pragma once

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <unordered_map>
#include <vector>

namespace destruct::physics {

/// Bullet's pair cache forgets a removed object's pairs by scanning every pair in the world, twice (once
/// to free their contact algorithms, once to drop them), so breaking a thousand blocks in a heap of ten
/// thousand fragments scanned tens of millions of pairs. This cache keeps each proxy's partners as pairs
/// come and go and touches only those, in the very order Bullet's scans would, so the pair array, the
/// contact manifolds and hence the simulation come out the same, bit for bit.
class ProxyPairCache : public btHashedOverlappingPairCache {
  public:
    ProxyPairCache();

    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    /// The cache's own partner lists ride on Bullet's ghost-pair hook, so it cannot be handed on.
    void setInternalGhostPairCallback(btOverlappingPairCallback* callback) override;

    /// The proxies that share a pair with `proxy` now (for tests).
    const std::vector<btBroadphaseProxy*>& partnersOf(btBroadphaseProxy* proxy) const;

  private:
    struct Partners : btOverlappingPairCallback {
        btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
        void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher*) override;
        void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
        void unlink(btBroadphaseProxy* from, btBroadphaseProxy* to);

        std::unordered_map<btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> of;
    };

    /// The proxy's pairs by their place in the pair array, first place first.
    std::vector<btBroadphasePair*> pairsInOrder(btBroadphaseProxy* proxy);

    Partners partners_;
};

} // namespace destruct::physics
