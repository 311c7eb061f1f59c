// The pages of a file read or written last, up to a fixed number, the one
// used longest ago making room for a new one. A page handed out stays alive
// through its shared bytes after it leaves the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace jet {

class PageCache {
public:
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

    explicit PageCache(size_t capacity) : capacity_(capacity) {}

    // The cached bytes of the page (then the most recently used), or null.
    Bytes find(uint32_t number);
    // Whether the page is cached (leaving the order of use as it is).
    bool contains(uint32_t number) const { return index_.count(number) != 0; }
    // Caches the page's bytes, replacing what was cached for it.
    void put(uint32_t number, Bytes bytes);
    void erase(uint32_t number);
    // Drops the pages numbered first and above.
    void eraseFrom(uint32_t first);
    void clear();
    size_t size() const { return index_.size(); }
    size_t capacity() const { return capacity_; }

private:
    using Entry = std::pair<uint32_t, Bytes>;
    size_t capacity_;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<uint32_t, std::list<Entry>::iterator> index_;
};

}  // namespace jet
