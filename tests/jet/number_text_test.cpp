// The export's number texts against C's printf, on random values: doubles
// as %.16g, singles as %.8g, whole numbers as %lld and %04lld, currency
// as %s%llu.%04llu, dates as %04lld-%02u-%02u %02d:%02d:%02d.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <type_traits>

#include "jet/csv_export.h"
#include "read/number_text.h"
#include "jet/value.h"

namespace {

constexpr int kRandomCases = 200000;

std::string printed(const char* format, auto... values) {
    char text[128];
    std::snprintf(text, sizeof text, format, values...);
#ifdef _WIN32
    // glibc's printf, which the export's texts follow on every system,
    // writes the sign of a NaN ("-nan"); the Windows C library leaves it out.
    if constexpr (sizeof...(values) == 1 && (std::is_floating_point_v<decltype(values)> && ...)) {
        if (((std::isnan(values) && std::signbit(values)) && ...) && std::string(text) == "nan") return "-nan";
    }
#endif
    return text;
}

std::string general(double value, int precision) {
    std::string out;
    jet::appendGeneral(out, value, precision);
    return out;
}

// Values whose shortest forms sit near the %g switch between fixed and
// exponent form, near rounding ties, and the special ones.
std::vector<double> edgeDoubles() {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.1,
                                  0.5,
                                  1e-4,
                                  9.9999999999999995e-5,
                                  0.00010000000000000001,
                                  1e-5,
                                  1e15,
                                  1e16,
                                  9999999999999998.0,
                                  9999999999999999.0,
                                  1e17,
                                  123456789012345678.0,
                                  0.30000000000000004,
                                  2.5,
                                  -94.43000000000001,
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::lowest(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN(),
                                  // Exact ties at the digit after the last: half to even.
                                  1000000000000000.5,
                                  1000000000000001.5,
                                  123456789012345.25,
                                  12345678.5,
                                  12345677.5,
                                  0.000244140625,
                                  0.0001220703125,
                                  // Rounding up into the next power of ten.
                                  99.999999999999999,
                                  999999999999999.9,
                                  9999999.95,
                                  99999999.5,
                                  0.000099999999999999999,
                                  4503599627370495.5,
                                  4503599627370496.0};
    for (int exponent = -20; exponent <= 20; ++exponent) {
        double power = std::pow(10.0, exponent);
        for (double v : {power, std::nextafter(power, 0.0), std::nextafter(power, 1e300),
                         9.5 * power, 9.99999995 * power, 0.5 * power}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    return values;
}

TEST(NumberText, DoublesAndSinglesAsPrintfGeneral) {
    for (double v : edgeDoubles()) {
        EXPECT_EQ(general(v, 16), printed("%.16g", v)) << printed("%a", v);
        EXPECT_EQ(general(v, 8), printed("%.8g", v)) << printed("%a", v);
        auto single = static_cast<double>(static_cast<float>(v));
        EXPECT_EQ(general(single, 8), printed("%.8g", single)) << printed("%a", single);
    }
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> cents(-100000000, 100000000);
    std::uniform_int_distribution<int> places(0, 6);
    for (int i = 0; i < kRandomCases; ++i) {
        // Any bit pattern: every exponent, subnormals, infinities, NaNs.
        auto any = std::bit_cast<double>(random());
        ASSERT_EQ(general(any, 16), printed("%.16g", any)) << printed("%a", any);
        auto anySingle = std::bit_cast<float>(static_cast<uint32_t>(random()));
        auto widened = static_cast<double>(anySingle);
        ASSERT_EQ(general(widened, 8), printed("%.8g", widened)) << printed("%a", widened);
        // Any value from 2^-17 to 2^53, where the fixed notation is written.
        auto inRange = std::bit_cast<double>((random() & 0x800FFFFFFFFFFFFFull) |
                                             (uint64_t{1006 + random() % 71} << 52));
        ASSERT_EQ(general(inRange, 16), printed("%.16g", inRange)) << printed("%a", inRange);
        ASSERT_EQ(general(inRange, 8), printed("%.8g", inRange)) << printed("%a", inRange);
        // Prices and amounts with a few decimals, as tables hold them.
        double decimal = cents(random) / std::pow(10.0, places(random));
        ASSERT_EQ(general(decimal, 16), printed("%.16g", decimal)) << printed("%a", decimal);
        auto decimalSingle = static_cast<double>(static_cast<float>(decimal));
        ASSERT_EQ(general(decimalSingle, 8), printed("%.8g", decimalSingle));
    }
}

TEST(NumberText, WholeNumbersAndCurrencyAsPrintf) {
    std::mt19937_64 random(7);
    std::vector<int64_t> values = {0, 1, -1, 9, -9, 10, 999, -999, 1000, -1000, 10000,
                                   std::numeric_limits<int64_t>::min(),
                                   std::numeric_limits<int64_t>::max()};
    for (int i = 0; i < kRandomCases; ++i) {
        auto bits = static_cast<int64_t>(random());
        values.push_back(bits);
        values.push_back(bits >> (random() % 64));  // all magnitudes
    }
    for (int64_t v : values) {
        std::string whole;
        jet::appendInteger(whole, v);
        ASSERT_EQ(whole, printed("%" PRId64, v));
        std::string padded;
        jet::appendZeroPadded(padded, v, 4);
        ASSERT_EQ(padded, printed("%04" PRId64, v));
        std::string cell;
        jet::appendCsvCell(cell, jet::Value::currency({v}));
        uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        ASSERT_EQ(cell, printed("%s%" PRIu64 ".%04" PRIu64, v < 0 ? "-" : "", magnitude / 10000,
                                magnitude % 10000));
    }
}

// The date and time text against the civil calendar of <chrono> and printf,
// over the years <chrono> can hold (negative years included).
TEST(NumberText, DateTimeAsPrintf) {
    using namespace std::chrono;
    std::mt19937_64 random(99);
    std::uniform_real_distribution<double> days(-11000000.0, 11000000.0);
    constexpr int kDaysFrom1970To1899_12_30 = -25569;
    for (int i = 0; i < kRandomCases; ++i) {
        double value = days(random);
        if (i % 4 == 0) value = std::round(value);
        if (i % 4 == 1) value = std::round(value * 86400.0) / 86400.0;
        double whole = std::trunc(value);
        auto seconds = static_cast<int64_t>(std::llround(std::fabs(value - whole) * 86400.0));
        auto day = static_cast<int64_t>(whole);
        if (seconds >= 86400) {
            seconds -= 86400;
            day += 1;
        }
        year_month_day date{sys_days{} + std::chrono::days{day + kDaysFrom1970To1899_12_30}};
        std::string expected = printed(
            "%04lld-%02u-%02u %02lld:%02lld:%02lld", static_cast<long long>(int{date.year()}),
            unsigned{date.month()}, unsigned{date.day()}, static_cast<long long>(seconds / 3600),
            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
        ASSERT_EQ(jet::dateTimeText({value}), expected) << printed("%.17g", value);
    }
}

}  // namespace
