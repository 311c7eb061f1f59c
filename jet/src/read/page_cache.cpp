/*
 * Keeps recently used pages in a list ordered by use, together with a hash map from page number to
 * list position, so lookup, moving to the front and eviction each take constant time. Every method
 * that adds or removes an entry updates both the list and the map, so they always hold the same
 * page numbers.
 */
#include "read/page_cache.h"

namespace jet {

PageCache::Bytes PageCache::find(uint32_t number) {
    auto found = index_.find(number);
    if (found == index_.end()) {
        return nullptr;
    }
    // splice moves the node to the front without invalidating the iterator stored in index_.
    order_.splice(order_.begin(), order_, found->second);
    return found->second->second;
}

void PageCache::put(uint32_t number, Bytes bytes) {
    auto found = index_.find(number);
    if (found != index_.end()) {
        found->second->second = std::move(bytes);
        order_.splice(order_.begin(), order_, found->second);
        return;
    }
    // With capacity 0 nothing new is cached.
    if (capacity_ == 0) {
        return;
    }
    // Evicts the least recently used page, which is at the back of the list.
    if (index_.size() >= capacity_) {
        index_.erase(order_.back().first);
        order_.pop_back();
    }
    order_.emplace_front(number, std::move(bytes));
    index_.emplace(number, order_.begin());
}

void PageCache::erase(uint32_t number) {
    auto found = index_.find(number);
    if (found != index_.end()) {
        order_.erase(found->second);
        index_.erase(found);
    }
}

// Walks the whole list, since the map keeps no order by page number.
void PageCache::eraseFrom(uint32_t first) {
    for (auto it = order_.begin(); it != order_.end();) {
        if (it->first >= first) {
            index_.erase(it->first);
            it = order_.erase(it);
        } else {
            ++it;
        }
    }
}

void PageCache::clear() {
    order_.clear();
    index_.clear();
}

}  // namespace jet
