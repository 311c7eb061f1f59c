#include "accruon/price_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace accruon {
namespace {

std::string formatted(double price) {
    char text[kPriceTextMax];
    return std::string(text, formatPrice(price, text));
}

TEST(PriceFormat, RoundsToFifteenDigitsAndDropsTrailingZeros) {
    const std::pair<double, std::string> cases[] = {
        {1.0, "1"},
        {0.5, "0.5"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {0.99999999999999994, "1"},  // rounds up to an exact 1
        {0.999722216512088, "0.999722216512088"},
        {1.0000000000000002, "1"},
        {123456.789, "123456.789"},
        {99999999999999.99, "100000000000000"},
        {0.0001, "0.0001"},
        {-0.25, "-0.25"},
        {0.0, "0"},
        {1e-5, "1e-05"},       // beyond the fixed form: an exponent
        {1.5e20, "1.5e+20"},
        {-2.5e-7, "-2.5e-07"},
    };
    for (const auto& [price, text] : cases) EXPECT_EQ(formatted(price), text) << price;
}

// The fast path must agree with the C library's "%.15g" (in the "C"
// locale) everywhere: across magnitudes, near 1, and at the midpoints
// between two 15-digit values.
TEST(PriceFormat, AgreesWithPrintfG15) {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> exponent(-7, 17);
    std::uniform_real_distribution<double> nearOne(0.99, 1.01);
    std::uniform_int_distribution<long long> digits(100000000000000LL, 999999999999999LL);
    auto expectSame = [](double price) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.15g", price);
        ASSERT_EQ(formatted(price), expected) << std::hexfloat << price;
    };
    for (int i = 0; i < 100000; ++i) {
        const double magnitude = std::pow(10.0, exponent(random));
        expectSame(i % 2 ? magnitude : -magnitude);
        expectSame(nearOne(random));
        // d1...d15 followed by a 5: the neighbours of a rounding midpoint
        const double midpoint = (static_cast<double>(digits(random)) + 0.5) * std::pow(10.0, (i % 20) - 15);
        expectSame(midpoint);
        expectSame(std::nextafter(midpoint, 0.0));
        expectSame(std::nextafter(midpoint, 1e300));
    }
}

}  // namespace
}  // namespace accruon
