#include "accruon/price_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace accruon {
namespace {

PriceSeries seriesOf(const std::vector<std::pair<std::string, double>>& rows) {
    PriceSeries series;
    for (const auto& [date, price] : rows) {
        series.dates.push_back(date);
        series.yields.push_back(0);
        series.prices.push_back(price);
    }
    return series;
}

std::vector<std::string> blocksOf(const PriceSeries& series) {
    std::vector<std::string> blocks;
    writePriceLines(series, [&blocks](std::string_view block) { blocks.emplace_back(block); });
    return blocks;
}

TEST(PriceFile, WritesEveryRowButTheFirstWithCommaAndCrLf) {
    const PriceSeries series = seriesOf({{"01/04/10", 1.0}, {"01/05/10 ", 0.5}, {"01/06/10", 0.75}, {"x", 1.0}});
    EXPECT_EQ(blocksOf(series), std::vector<std::string>{"01/05/10 ,0.5\r\n01/06/10,0.75\r\nx,1\r\n"});
}

TEST(PriceFile, WritesNothingForOneRow) {
    EXPECT_TRUE(blocksOf(seriesOf({{"01/04/10", 1.0}})).empty());
}

TEST(PriceFile, HandsOverWholeLinesInBlocks) {
    std::vector<std::pair<std::string, double>> rows;
    std::string expected;
    for (int i = 0; i < 100000; ++i) {
        rows.emplace_back("day" + std::to_string(i), 0.25);
        if (i > 0) expected += "day" + std::to_string(i) + ",0.25\r\n";
    }
    const std::vector<std::string> blocks = blocksOf(seriesOf(rows));
    ASSERT_GT(blocks.size(), 1u);
    std::string joined;
    for (const std::string& block : blocks) {
        EXPECT_TRUE(block.ends_with("\r\n"));
        joined += block;
    }
    EXPECT_EQ(joined, expected);
}

}  // namespace
}  // namespace accruon
