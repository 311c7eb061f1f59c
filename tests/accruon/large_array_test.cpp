#include "accruon/large_array.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace accruon {
namespace {

TEST(LargeArray, GrowsThroughSmallAndLargeBlocksKeepingItsContent) {
    LargeDoubles values;
    for (int i = 0; i < 3'000'000; ++i) values.push_back(i * 0.5);  // 24 MB, moved several times
    for (int i = 0; i < 3'000'000; i += 999) ASSERT_EQ(values[static_cast<std::size_t>(i)], i * 0.5);
#ifndef _WIN32  // huge pages: on Windows large blocks are aligned to 64 KiB only
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % (std::uintptr_t{2} << 20), 0u);
#endif

    LargeText text;
    for (int i = 0; i < 1'000'000; ++i) text += "0123456789";
    EXPECT_EQ(text.size(), 10'000'000u);
    EXPECT_EQ(text.substr(9'999'990), "0123456789");
    text.clear();
    text.shrink_to_fit();
    EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace accruon
