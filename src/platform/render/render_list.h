// RenderList: an unordered list of registered components with constant-time removal.
#pragma once

#include <cstddef>
#include <vector>

namespace destruct {

/// Items keep their own slot index (`renderSlot`), so removal swaps the last item in.
template <class T> class RenderList {
  public:
    void add(T* item) {
        if (item->renderSlot >= 0) return;
        item->renderSlot = int(items_.size());
        items_.push_back(item);
    }
    void remove(T* item) {
        int slot = item->renderSlot;
        if (slot < 0 || slot >= int(items_.size()) || items_[std::size_t(slot)] != item) return;
        items_[std::size_t(slot)] = items_.back();
        items_[std::size_t(slot)]->renderSlot = slot;
        items_.pop_back();
        item->renderSlot = -1;
    }
    /// Valid until the next add or remove.
    const std::vector<T*>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }

  private:
    std::vector<T*> items_;
};

} // namespace destruct
