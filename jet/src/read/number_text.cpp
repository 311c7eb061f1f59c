#include "read/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>

namespace jet {

void appendInteger(std::string& out, int64_t value) {
    char text[24];
    auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void appendUnsigned(std::string& out, uint64_t value) {
    char text[24];
    auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void appendZeroPadded(std::string& out, int64_t value, int width) {
    char text[24];
    auto result = std::to_chars(text, text + sizeof text, value);
    const char* digits = text;
    if (value < 0) {
        out.push_back('-');
        ++digits;
        --width;
    }
    auto count = static_cast<int>(result.ptr - digits);
    if (count < width) {
        out.append(static_cast<size_t>(width - count), '0');
    }
    out.append(digits, static_cast<size_t>(result.ptr - digits));
}

namespace {

__extension__ using Wide = unsigned __int128;

constexpr uint64_t kPowersOfTen[] = {1,
                                     10,
                                     100,
                                     1000,
                                     10000,
                                     100000,
                                     1000000,
                                     10000000,
                                     100000000,
                                     1000000000,
                                     10000000000,
                                     100000000000,
                                     1000000000000,
                                     10000000000000,
                                     100000000000000,
                                     1000000000000000,
                                     10000000000000000,
                                     100000000000000000,
                                     1000000000000000000,
                                     10000000000000000000u};

// floor(log10(magnitude)) for magnitudes from 2^-17 to 2^53, or one off
// near a power of ten (the caller checks it exactly): from the binary
// exponent times log10(2), corrected by one comparison.
int decimalExponentGuess(double magnitude) {
    static constexpr double kPowers[] = {1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,
                                         1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                         1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    int binary = static_cast<int>(std::bit_cast<uint64_t>(magnitude) >> 52) - 1023;  // -17 to 52
    int guess = (binary * 1233) >> 12;  // floor(binary * log10(2)): -6 to 15
    return magnitude >= kPowers[guess + 7] ? guess + 1 : guess;
}

// printf's %.<precision>g for the values it writes in fixed notation
// (decimal exponent -4 to precision - 1) below 2^52 in magnitude, computed
// exactly: the value is m / 2^shift, and its digits are m * 10^scale / 2^shift
// rounded half to even, as printf rounds. False for the other values and for
// those whose rounding carries into the next power of ten.
bool appendFixedGeneral(std::string& out, double value, int precision) {
    if (precision < 1 || precision > 16 || !std::isnormal(value)) {
        return false;
    }
    double magnitude = std::fabs(value);
    if (magnitude < 0x1p-17 || magnitude >= 0x1p52) {
        return false;
    }
    int exponent = decimalExponentGuess(magnitude);
    if (exponent < -4 || exponent > precision - 1) {
        return false;
    }
    auto bits = std::bit_cast<uint64_t>(magnitude);
    uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    int shift = 1075 - static_cast<int>(bits >> 52);  // 1 to 66 in this range
    int scale = precision - 1 - exponent;              // 0 to 19
    // mantissa * 10^scale < 2^53 * 2^64.
    Wide scaled = Wide{mantissa} * kPowersOfTen[scale];
    Wide digits = scaled >> shift;
    Wide remainder = scaled - (digits << shift);
    const uint64_t low = kPowersOfTen[precision - 1];
    const uint64_t high = kPowersOfTen[precision];
    if (digits < low || digits >= high) {
        return false;  // the exponent guess was one off
    }
    Wide half = Wide{1} << (shift - 1);
    if (remainder > half || (remainder == half && (digits & 1) != 0)) {
        ++digits;
    }
    if (digits >= high) {
        return false;  // rounds up to the next power of ten
    }
    char text[24];
    std::to_chars(text, text + sizeof text, static_cast<uint64_t>(digits));
    // precision digits, the first exponent + 1 of them before the point;
    // trailing zeros of the fraction are dropped.
    int kept = precision;
    while (kept > exponent + 1 && text[kept - 1] == '0') {
        --kept;
    }
    if (value < 0) {
        out.push_back('-');
    }
    if (exponent >= 0) {
        out.append(text, static_cast<size_t>(exponent + 1));
        if (kept > exponent + 1) {
            out.push_back('.');
            out.append(text + exponent + 1, static_cast<size_t>(kept - exponent - 1));
        }
    } else {
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out.append(text, static_cast<size_t>(kept));
    }
    return true;
}

}  // namespace

void appendGeneral(std::string& out, double value, int precision) {
    if (appendFixedGeneral(out, value, precision)) {
        return;
    }
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general,
                                precision);
    out.append(text, result.ptr);
}

}  // namespace jet
