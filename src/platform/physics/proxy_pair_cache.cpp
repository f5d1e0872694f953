// ProxyPairCache: each proxy's partners kept as pairs are added and removed.
#include "platform/physics/internal/proxy_pair_cache.h"

#include "platform/core/assert.h"

#include <algorithm>

namespace destruct::physics {

namespace {

/// Past this many pairs (a ground plane under a heap) picking the next pair by place costs more than
/// Bullet's own scan, which gives the same order.
constexpr size_t kScanAbove = 64;

} // namespace

ProxyPairCache::ProxyPairCache() {
    m_ghostPairCallback = &partners_;
}

void ProxyPairCache::setInternalGhostPairCallback(btOverlappingPairCallback* callback) {
    DESTRUCT_ASSERT(callback == &partners_, "the pair cache's ghost hook is taken by its partner lists");
}

btBroadphasePair* ProxyPairCache::Partners::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    of[a].push_back(b);
    of[b].push_back(a);
    return nullptr;
}

void* ProxyPairCache::Partners::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b,
                                                      btDispatcher*) {
    unlink(a, b);
    unlink(b, a);
    return nullptr;
}

void ProxyPairCache::Partners::unlink(btBroadphaseProxy* from, btBroadphaseProxy* to) {
    auto it = of.find(from);
    if (it == of.end()) return;
    std::vector<btBroadphaseProxy*>& list = it->second;
    auto at = std::find(list.begin(), list.end(), to);
    if (at != list.end()) {
        *at = list.back();
        list.pop_back();
    }
    // A destroyed proxy's address may come back for a new one.
    if (list.empty()) of.erase(it);
}

const std::vector<btBroadphaseProxy*>& ProxyPairCache::partnersOf(btBroadphaseProxy* proxy) const {
    static const std::vector<btBroadphaseProxy*> none;
    auto it = partners_.of.find(proxy);
    return it == partners_.of.end() ? none : it->second;
}

std::vector<btBroadphasePair*> ProxyPairCache::pairsInOrder(btBroadphaseProxy* proxy) {
    std::vector<btBroadphasePair*> pairs;
    for (btBroadphaseProxy* other : partnersOf(proxy))
        if (btBroadphasePair* p = findPair(proxy, other)) pairs.push_back(p);
    // Pairs live in one array, so their addresses are their places in it.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

void ProxyPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    // Bullet frees the pairs' contact algorithms first place first; freeing moves manifolds in the
    // dispatcher's list, so the order is kept.
    for (btBroadphasePair* p : pairsInOrder(proxy))
        cleanOverlappingPair(*p, dispatcher);
}

void ProxyPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                           btDispatcher* dispatcher) {
    if (partnersOf(proxy).size() > kScanAbove)
        return btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
    // Bullet's scan removes the pair at the lowest place and moves the last pair into it, so the next one
    // it meets is again the proxy's pair at the lowest place now.
    while (!partnersOf(proxy).empty()) {
        std::vector<btBroadphasePair*> pairs = pairsInOrder(proxy);
        if (!DESTRUCT_ASSERT(!pairs.empty(), "a proxy's partner has no pair")) {
            partners_.of.erase(proxy);
            return;
        }
        removeOverlappingPair(pairs.front()->m_pProxy0, pairs.front()->m_pProxy1, dispatcher);
    }
}

} // namespace destruct::physics
