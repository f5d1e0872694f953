// PairKeySet: a flat open-addressing set of collider-pair keys, refilled every physics step.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace destruct::physics {

/// Keys are never 0 (collider ids start at 1). Only membership is asked, never an order, so hashing
/// leaves the simulation deterministic.
class PairKeySet {
  public:
    /// Empties the set and makes room for `expected` keys without growing.
    void reset(size_t expected) {
        size_t want = 64;
        while (want < expected * 2)
            want *= 2;
        if (slots_.size() < want)
            slots_.assign(want, 0);
        else
            std::fill(slots_.begin(), slots_.end(), 0);
        size_ = 0;
    }
    /// True when the key was not there yet.
    bool insert(uint64_t key) {
        if ((size_ + 1) * 2 > slots_.size()) grow();
        size_t i = slot(key);
        while (slots_[i] != 0) {
            if (slots_[i] == key) return false;
            i = (i + 1) & (slots_.size() - 1);
        }
        slots_[i] = key;
        ++size_;
        return true;
    }
    bool contains(uint64_t key) const {
        if (slots_.empty()) return false;
        for (size_t i = slot(key); slots_[i] != 0; i = (i + 1) & (slots_.size() - 1))
            if (slots_[i] == key) return true;
        return false;
    }
    size_t size() const { return size_; }
    void swap(PairKeySet& o) {
        slots_.swap(o.slots_);
        std::swap(size_, o.size_);
    }

  private:
    size_t slot(uint64_t key) const {
        key ^= key >> 31;
        key *= 0x9e3779b97f4a7c15ull;
        return size_t(key >> 20) & (slots_.size() - 1);
    }
    void grow() {
        std::vector<uint64_t> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
        size_ = 0;
        for (uint64_t k : old)
            if (k != 0) insert(k);
    }

    std::vector<uint64_t> slots_; // size a power of two
    size_t size_ = 0;
};

} // namespace destruct::physics
