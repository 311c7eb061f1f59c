#include "accruon/price_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace accruon {

namespace {

__extension__ typedef unsigned __int128 u128;  // GCC and Clang on 64-bit targets

constexpr int kDigits = 15;
constexpr std::uint64_t kPow10[] = {1ULL,
                                    10ULL,
                                    100ULL,
                                    1000ULL,
                                    10000ULL,
                                    100000ULL,
                                    1000000ULL,
                                    10000000ULL,
                                    100000000ULL,
                                    1000000000ULL,
                                    10000000000ULL,
                                    100000000000ULL,
                                    1000000000000ULL,
                                    10000000000000ULL,
                                    100000000000000ULL,
                                    1000000000000000ULL,
                                    10000000000000000ULL,
                                    100000000000000000ULL,
                                    1000000000000000000ULL,
                                    10000000000000000000ULL};
// 10^-4 to 10^14 as doubles (the negative ones rounded), for the guess of
// the decimal exponent.
constexpr int kPow10DoubleOffset = 4;
constexpr double kPow10Double[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4, 1e5,
                                   1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14};

constexpr std::uint64_t kLowest15 = kPow10[kDigits - 1];  // 10^14
constexpr std::uint64_t kPast15 = kPow10[kDigits];        // 10^15

// The fast path covers prices whose "%.15g" form has no exponent; the
// rest go through std::to_chars.
constexpr double kFastLow = 1e-4;
constexpr double kFastHigh = 1e14;

struct Decimal {
    std::uint64_t digits;  // exactly 15 digits
    int exponent;          // value = digits * 10^(exponent - 14)
};

// value * 10^scale rounded to an integer, half to even, exactly: the
// double is mantissa * 2^-shift, and mantissa * 10^scale fits in 128 bits
// for the scales the fast path uses (at most 19).
std::uint64_t scaledTruncated(std::uint64_t mantissa, int shift, int scale, bool& roundUp) {
    const u128 product = static_cast<u128>(mantissa) * kPow10[scale];
    const u128 quotient = product >> shift;
    const u128 remainder = product - (quotient << shift);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    roundUp = remainder > half || (remainder == half && (quotient & 1) != 0);
    return static_cast<std::uint64_t>(quotient);
}

// The value rounded to 15 significant digits, for kFastLow <= value < kFastHigh.
Decimal roundTo15Digits(double value) {
    // A normal double is (2^52 + fraction bits) * 2^(biased exponent - 1075).
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int binaryExponent = static_cast<int>(bits >> 52) - 1022;  // value = mantissa / 2^53 * 2^binaryExponent
    const int shift = 53 - binaryExponent;  // value = mantissa * 2^-shift, shift in [6, 67]
    // floor(log10(2^(binaryExponent - 1))), then one step up where the
    // value has reached the next power of ten; the loop below puts right
    // the rare guess that is still off.
    int exponent = ((binaryExponent - 1) * 78913) >> 18;
    if (value >= kPow10Double[exponent + 1 + kPow10DoubleOffset]) ++exponent;
    for (;;) {
        bool roundUp = false;
        const std::uint64_t truncated = scaledTruncated(mantissa, shift, kDigits - 1 - exponent, roundUp);
        if (truncated >= kPast15) {
            ++exponent;
            continue;
        }
        if (truncated < kLowest15) {
            --exponent;
            continue;
        }
        const std::uint64_t rounded = truncated + (roundUp ? 1 : 0);
        if (rounded == kPast15) return {kLowest15, exponent + 1};  // 9.99...95 became 10.0
        return {rounded, exponent};
    }
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The 15 digits of 10^14 <= value < 10^15, two at a time, in two halves
// that do not wait for each other.
void writeDigits(std::uint64_t value, char* out) {
    auto high = static_cast<std::uint32_t>(value / 100000000);  // 7 digits
    auto low = static_cast<std::uint32_t>(value % 100000000);   // 8 digits
    for (int at = kDigits - 2; at >= 7; at -= 2) {
        std::memcpy(out + at, kDigitPairs + 2 * (low % 100), 2);
        low /= 100;
    }
    for (int at = 5; at >= 1; at -= 2) {
        std::memcpy(out + at, kDigitPairs + 2 * (high % 100), 2);
        high /= 100;
    }
    out[0] = static_cast<char>('0' + high);
}

// Lays the digits out without an exponent, as "%.15g" does for
// exponents -4 to 14.
char* writeFixed(const Decimal& d, char* out) {
    char digits[kDigits];
    writeDigits(d.digits, digits);
    int significant = kDigits;
    while (significant > 1 && digits[significant - 1] == '0') --significant;

    if (d.exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = d.exponent + 1; i < 0; ++i) *out++ = '0';
        std::memcpy(out, digits, static_cast<std::size_t>(significant));
        return out + significant;
    }
    const int integerDigits = d.exponent + 1;
    std::memcpy(out, digits, static_cast<std::size_t>(integerDigits));
    out += integerDigits;
    if (significant > integerDigits) {
        *out++ = '.';
        std::memcpy(out, digits + integerDigits, static_cast<std::size_t>(significant - integerDigits));
        out += significant - integerDigits;
    }
    return out;
}

}  // namespace

char* formatPrice(double price, char* out) {
    const double magnitude = std::fabs(price);
    if (magnitude >= kFastLow && magnitude < kFastHigh) {
        if (price < 0) *out++ = '-';
        return writeFixed(roundTo15Digits(magnitude), out);
    }
    return std::to_chars(out, out + kPriceTextMax, price, std::chars_format::general, kDigits).ptr;
}

}  // namespace accruon
