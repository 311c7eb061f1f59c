// The page cache: the page used longest ago makes room, a page written
// replaces what was cached for it, and pages cut off the file leave.
#include <gtest/gtest.h>

#include "read/page_cache.h"

namespace {

jet::PageCache::Bytes pageOf(uint8_t fill) {
    return std::make_shared<const std::vector<uint8_t>>(4, fill);
}

uint8_t fillOf(jet::PageCache& cache, uint32_t number) {
    auto bytes = cache.find(number);
    return bytes == nullptr ? 0 : (*bytes)[0];
}

TEST(PageCache, KeepsTheMostRecentlyUsedPages) {
    jet::PageCache cache(3);
    cache.put(1, pageOf(1));
    cache.put(2, pageOf(2));
    cache.put(3, pageOf(3));
    EXPECT_EQ(fillOf(cache, 1), 1);  // 1 is now the most recent, 2 the oldest
    cache.put(4, pageOf(4));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_FALSE(cache.contains(2));
    EXPECT_TRUE(cache.contains(1));
    EXPECT_TRUE(cache.contains(3));
    EXPECT_TRUE(cache.contains(4));

    // Replacing a cached page keeps the count and makes it the most recent.
    cache.put(3, pageOf(33));
    EXPECT_EQ(cache.size(), 3u);
    cache.put(5, pageOf(5));  // drops 1, the oldest now
    EXPECT_FALSE(cache.contains(1));
    EXPECT_EQ(fillOf(cache, 3), 33);

    // Bytes handed out stay valid after their page left the cache.
    auto held = cache.find(4);
    cache.erase(4);
    EXPECT_FALSE(cache.contains(4));
    EXPECT_EQ((*held)[0], 4);
}

TEST(PageCache, DropsThePagesFromANumberOn) {
    jet::PageCache cache(8);
    for (uint32_t n = 1; n <= 6; ++n) cache.put(n, pageOf(static_cast<uint8_t>(n)));
    cache.eraseFrom(4);
    EXPECT_EQ(cache.size(), 3u);
    for (uint32_t n = 1; n <= 6; ++n) EXPECT_EQ(cache.contains(n), n < 4) << n;
    cache.put(7, pageOf(7));  // the order of use still works after the removals
    EXPECT_EQ(fillOf(cache, 7), 7);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.find(1), nullptr);

    jet::PageCache none(0);  // caches nothing
    none.put(1, pageOf(1));
    EXPECT_FALSE(none.contains(1));
}

}  // namespace
