#include "accruon/yield_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/temp_folder.h"

namespace accruon {
namespace {

using testsupport::TempFolder;

std::vector<std::string> datesOf(const PriceSeries& series) {
    std::vector<std::string> dates;
    DateTexts::Cursor cursor = series.dates.cursor();
    for (std::size_t row = 0; row < series.prices.size(); ++row) dates.emplace_back(cursor.next());
    return dates;
}

class YieldFileTest : public ::testing::Test {
protected:
    PriceSeries convert(std::string_view content, NumberFormat format = {}) {
        return convertYieldFile(folder_.write("Mm0.txt", content), format);
    }
    // The failure's line and cause.
    std::pair<std::size_t, std::string> failure(std::string_view content) {
        try {
            convert(content);
        } catch (const YieldFileError& e) {
            return {e.line(), e.cause()};
        }
        return {0, "no failure"};
    }

    TempFolder folder_;
};

TEST_F(YieldFileTest, ConvertsTheWorkedExample) {
    const PriceSeries series =
        convert("01/04/10,5.0\r\n01/05/10,4.0\r\n01/06/10,6.0\r\n01/07/10,5.5\r\n");

    EXPECT_EQ(datesOf(series), (std::vector<std::string>{"01/04/10", "01/05/10", "01/06/10", "01/07/10"}));
    EXPECT_EQ(series.yields, (LargeDoubles{5.0, 4.0, 6.0, 5.5}));
    // Before the rebase: each row accrues the previous row's yield for one day.
    const double p1 = (5.0 / 36000 + 1) * 1.0;
    const double p2 = (4.0 / 36000 + 1) * p1;
    const double p3 = (6.0 / 36000 + 1) * p2;
    const double shift = p3 - 1;
    ASSERT_EQ(series.prices.size(), 4u);
    EXPECT_EQ(series.prices[0], 1.0);  // row 0 is not moved
    EXPECT_EQ(series.prices[1], p1 - shift);
    EXPECT_EQ(series.prices[2], p2 - shift);
    EXPECT_EQ(series.prices[3], 1.0);
    EXPECT_LT(series.prices[1], series.prices[2]);
    EXPECT_LT(series.prices[2], 1.0);
}

TEST_F(YieldFileTest, OneLineIsOneRowAndTwoLinesEndAtOne) {
    PriceSeries one = convert("01/04/10 5.25");
    EXPECT_EQ(one.prices, LargeDoubles{1.0});

    PriceSeries two = convert("01/04/10 5.25\r01/05/10 5.30\r");
    EXPECT_EQ(two.prices, (LargeDoubles{1.0, 1.0}));
    EXPECT_EQ(datesOf(two), (std::vector<std::string>{"01/04/10", "01/05/10"}));
}

TEST_F(YieldFileTest, TheThreeLineFormsGiveTheSameRows) {
    const PriceSeries series = convert("01/04/10 5.25\r\n01/04/10,5.25\r\n01/04/10     5.25\r\n");
    EXPECT_EQ(datesOf(series), (std::vector<std::string>{"01/04/10", "01/04/10", "01/04/10"}));
    EXPECT_EQ(series.yields, (LargeDoubles{5.25, 5.25, 5.25}));
}

TEST_F(YieldFileTest, KeepsTheDateTextUnchanged) {
    const PriceSeries series = convert("Mon 4 Jan ,5\r\n 01/05/10 ,  4 \r\n");
    EXPECT_EQ(datesOf(series), (std::vector<std::string>{"Mon 4 Jan ", " 01/05/10 "}));
    EXPECT_EQ(series.yields, (LargeDoubles{5, 4}));
}

TEST_F(YieldFileTest, ReadsTheLocalesSeparatorToo) {
    const PriceSeries series = convert("01/04/10 5\xD9\xAB" "25\r\n01/05/10 4.5\r\n", NumberFormat{"\xD9\xAB"});
    EXPECT_EQ(series.yields, (LargeDoubles{5.25, 4.5}));
}

TEST_F(YieldFileTest, StopsAtTheFirstBadLineNamingLineAndCause) {
    using Failure = std::pair<std::size_t, std::string>;
    EXPECT_EQ(failure(""), Failure(1, "the yield file is empty"));
    EXPECT_EQ(failure("01/04/10 5\r\n\r\n01/06/10 6\r\n"), Failure(2, "the line is empty"));
    EXPECT_EQ(failure("01/04/10 5\r\n01/05/10\r\n"), Failure(2, "the line has fewer than two fields"));
    EXPECT_EQ(failure("01/04/10 5\r\n01/05/10 5.25,x\r\n"), Failure(2, "the yield \"x\" is not a number"));
    EXPECT_EQ(failure("01/04/10 5\r\n01/05/10 4\r\n01/06/10 \r\n"), Failure(3, "the yield \"\" is not a number"));
    EXPECT_EQ(failure("01/04/10 1e999\r\n"), Failure(1, "the yield \"1e999\" is too large (overflow)"));
    // The first bad line wins, even when a later one is bad too.
    EXPECT_EQ(failure("01/04/10 x\r\n\r\n"), Failure(1, "the yield \"x\" is not a number"));
}

TEST_F(YieldFileTest, ReportsAnOverflowingPrice) {
    using Failure = std::pair<std::size_t, std::string>;
    // 1e308 % a day twice over: row 2's price is beyond the range of a double.
    EXPECT_EQ(failure("a 1e308\r\nb 1e308\r\nc 1\r\n"), Failure(3, "the price overflows"));
    // Prices so large that subtracting the shift leaves nothing of them.
    EXPECT_EQ(failure("a 3.6e24\r\nb 0\r\nc 0\r\n"),
              Failure(3, "the prices grow too large to be moved to end at 1 (precision lost)"));
}

}  // namespace
}  // namespace accruon
