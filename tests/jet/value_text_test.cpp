// The texts of values as the CSV export prints them.
#include <gtest/gtest.h>

#include <limits>

#include "jet/csv_export.h"
#include "jet/value.h"

namespace {

std::string cell(const jet::Value& value) {
    std::string out;
    jet::appendCsvCell(out, value);
    return out;
}

TEST(CsvCell, EveryKind) {
    using jet::Value;
    struct Case {
        const char* name;
        Value value;
        std::string text;
    };
    const Case cases[] = {
        {"null", Value(), ""},
        {"yes", Value::boolean(true), "1"},
        {"no", Value::boolean(false), "0"},
        {"byte", Value::byte(255), "255"},
        {"integer", Value::integer(-32768), "-32768"},
        {"long", Value::longInteger(-2147483647 - 1), "-2147483648"},
        {"currency", Value::currency({35000}), "3.5000"},
        {"negative currency", Value::currency({-8345737500}), "-834573.7500"},
        {"small negative currency", Value::currency({-1}), "-0.0001"},
        {"lowest currency", Value::currency({std::numeric_limits<int64_t>::min()}),
         "-922337203685477.5808"},
        {"single", Value::single(804983.38f), "804983.38"},
        {"single exponent", Value::single(-8.5409818e+09f), "-8.5409818e+09"},
        {"double", Value::real(444.555), "444.555"},
        {"double digits", Value::real(-94.43000000000001), "-94.43000000000001"},
        {"empty text", Value::text(""), "\"\""},
        {"escapes", Value::text("a\"b\\c\r\n\td\x01"), "\"a\"\"b\\\\c\\r\\n\\td\x01\""},
        {"binary", Value::binary({0x00, 0xAB, 0x7F}), "\"00AB7F\""},
        {"empty binary", Value::binary({}), "\"\""},
        {"date", Value::dateTime({29932.0}), "\"1981-12-12 00:00:00\""},
        {"guid",
         Value::guid({{0x6A, 0x27, 0x39, 0x8E, 0xA8, 0xBC, 0xC4, 0x4A, 0x89, 0x1E, 0x49, 0x91,
                       0x1D, 0x84, 0x38, 0xDD}}),
         "\"{8E39276A-BCA8-4AC4-891E-49911D8438DD}\""},
        {"decimal", Value::decimal({false, 0, 4, 18, 0}), "4"},
        {"negative decimal", Value::decimal({true, 0, 1, 18, 0}), "-1"},
        {"zero decimal", Value::decimal({true, 0, 0, 18, 0}), "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cell(c.value), c.text) << c.name;
    }
}

TEST(DecimalText, ScaleAndWideMagnitudes) {
    EXPECT_EQ(jet::decimalText({false, 0, 1250, 18, 2}), "12.50");
    EXPECT_EQ(jet::decimalText({true, 0, 5, 18, 3}), "-0.005");
    EXPECT_EQ(jet::decimalText({false, 1, 0, 28, 0}), "18446744073709551616");  // 2^64
    EXPECT_EQ(jet::decimalText({false, ~0ull, ~0ull, 38, 0}),
              "340282366920938463463374607431768211455");  // 2^128 - 1
}

TEST(DateTimeText, DaysFrom1899AndTimeOfDay) {
    struct Case {
        double days;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {1.0, "1899-12-31 00:00:00"},
        {2.0, "1900-01-01 00:00:00"},
        {60.0, "1900-02-28 00:00:00"},  // Jet has no 1900-02-29
        {36526.5, "2000-01-01 12:00:00"},
        {1.0 / 86400 * 0.4, "1899-12-30 00:00:00"},  // rounds down
        {1.0 / 86400 * 0.6, "1899-12-30 00:00:01"},  // rounds up
        {0.999999999, "1899-12-31 00:00:00"},        // rounds up to midnight
        {2958465.0, "9999-12-31 00:00:00"},
        // Before 1899-12-30 the whole part is the day and the fraction the
        // time of that day, as Access reads it.
        {-1.1, "1899-12-29 02:24:00"},
        {-0.5, "1899-12-30 12:00:00"},
        {-657434.0, "0100-01-01 00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jet::dateTimeText({c.days}), c.text) << c.days;
    }
    // Values no date can hold come out as numbers rather than nonsense.
    EXPECT_EQ(jet::dateTimeText({1e300}), "1e+300");
    EXPECT_EQ(jet::dateTimeText({std::numeric_limits<double>::quiet_NaN()}), "nan");
}

}  // namespace
