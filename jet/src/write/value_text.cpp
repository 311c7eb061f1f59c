/*
 * Parses text into the writer's value types and keeps the small text helpers those parsers share.
 * Each parser except parseHex trims spaces first and returns nothing for text it does not accept,
 * leaving the error message to its caller. Decimal-style texts are split by splitDecimalText and
 * counted exactly in 128-bit integers, with digits past the kept ones rounded half to even. Whole
 * and real numbers go through std::from_chars, and dates are counted in days from 1899-12-30 by
 * way of daysFromCivil.
 */
#include "write/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace jet::wr {

namespace {

// Only the space character is trimmed; tabs and other white space stay and make most parsers
// refuse the text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Exactly count digits with no sign or space: "07" gives 7 for a count of 2, while "7" gives
// nothing.
std::optional<int> digitsValue(std::string_view s, size_t count) {
    if (s.size() != count || !allDigits(s)) return std::nullopt;
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Counting years from March puts the leap day at the end of the year; eras are 400-year cycles
    // of 146097 days, and 719468 is the day count from 0000-03-01 to 1970-01-01. Example:
    // 1970-01-01 gives y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    y -= m <= 2;
    // Floor division for negative years, which plain C++ division would truncate toward zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A decimal number's text cut into its sign, whole digits and fraction digits
// ("-12.50", "+.5", "7."); nothing when it is not such a number.
struct DecimalText {
    bool negative = false;
    // Without sign or point and possibly empty; both parts are views into the text given to
    // splitDecimalText and stay valid only while that text does.
    std::string_view whole;
    std::string_view fraction;
};

std::optional<DecimalText> splitDecimalText(std::string_view text) {
    text = trim(text);
    DecimalText out;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        out.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    out.whole = text;
    // Only the first point splits; a second one leaves a fraction that is not all digits, and the
    // text is refused.
    if (size_t dot = text.find('.'); dot != std::string_view::npos) {
        out.whole = text.substr(0, dot);
        out.fraction = text.substr(dot + 1);
    }
    // Either part may be empty but not both, so "." and "-" are refused while ".5" and "7." are
    // accepted.
    if ((!out.whole.empty() && !allDigits(out.whole)) || (!out.fraction.empty() && !allDigits(out.fraction)) ||
        (out.whole.empty() && out.fraction.empty())) {
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::optional<int64_t> parseWholeNumber(std::string_view text) {
    text = trim(text);
    // std::from_chars takes a leading minus but not a plus, so the plus is dropped here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // A number past the 64-bit range fails with an error code, and trailing characters leave end
    // short of the text's end.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

std::optional<Currency> parseCurrency(std::string_view text) {
    const auto parts = splitDecimalText(text);
    if (!parts) return std::nullopt;
    std::string_view whole = parts->whole;
    while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
    if (whole.size() > 15) return std::nullopt;
    // Up to 19 digits: counted in 128 bits, then held against the range of
    // the stored 64-bit units (-2^63 to 2^63 - 1).
    __extension__ using Wide = __int128;
    const std::string_view fraction = parts->fraction;
    Wide units = 0;
    for (char c : whole) units = units * 10 + (c - '0');
    for (size_t i = 0; i < 4; ++i) units = units * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    // Digits past the fourth decimal round half to even, exactly.
    if (fraction.size() > 4) {
        const int first = fraction[4] - '0';
        const bool restNonZero = fraction.find_first_not_of('0', 5) != std::string_view::npos;
        // Example: "1.23455" counts 12345 units with a 5 and nothing after it; 12345 is odd, so it
        // becomes 12346, while "1.23465" stays at 12346.
        if (first > 5 || (first == 5 && (restNonZero || units % 2 == 1))) ++units;
    }
    // The sign is applied after rounding, so negative amounts round the same way as positive ones.
    if (parts->negative) units = -units;
    // The 64-bit range is not symmetric, so "-922337203685477.5808" fits while the same amount
    // without the minus does not.
    if (units < Wide{INT64_MIN} || units > Wide{INT64_MAX}) return std::nullopt;
    return Currency{static_cast<int64_t>(units)};
}

bool isDecimalText(std::string_view text) { return splitDecimalText(text).has_value(); }

std::optional<float> parseSingle(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // std::from_chars reads "inf" and "nan", which isfinite then refuses; a value too large for a
    // float fails with an error code.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

std::optional<double> parseReal(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

std::optional<DateTime> parseDateTime(std::string_view text) {
    text = trim(text);
    // A date alone has 10 characters, a date and time 19; checking the length first makes the
    // fixed offsets below safe to read.
    if (text.size() != 10 && text.size() != 19) return std::nullopt;
    if (text[4] != '-' || text[7] != '-') return std::nullopt;
    auto y = digitsValue(text.substr(0, 4), 4);
    auto mo = digitsValue(text.substr(5, 2), 2);
    auto d = digitsValue(text.substr(8, 2), 2);
    int h = 0, mi = 0, s = 0;
    if (text.size() == 19) {
        if (text[10] != ' ' || text[13] != ':' || text[16] != ':') return std::nullopt;
        auto hh = digitsValue(text.substr(11, 2), 2);
        auto mm = digitsValue(text.substr(14, 2), 2);
        auto ss = digitsValue(text.substr(17, 2), 2);
        if (!hh || !mm || !ss || *hh > 23 || *mm > 59 || *ss > 59) return std::nullopt;
        h = *hh;
        mi = *mm;
        s = *ss;
    }
    if (!y || !mo || !d || *y < 100 || *mo < 1 || *mo > 12 || *d < 1) return std::nullopt;
    // February allows 29 here; the leap test below refuses the 29th in other years by the
    // Gregorian rule, so 1900 is not leap and 2000 is.
    static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
    if (*d > kMonthDays[*mo - 1] || (*mo == 2 && *d == 29 && !leap)) return std::nullopt;
    // Day 0 is 1899-12-30, so 1900-01-01 is day 2.
    const int64_t day = daysFromCivil(*y, *mo, *d) - daysFromCivil(1899, 12, 30);
    const double time = (h * 3600 + mi * 60 + s) / 86400.0;
    // Before 1899-12-30 the whole part counts days back and the fraction
    // is still the time of that day.
    return DateTime{day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time};
}

std::optional<Guid> parseGuid(std::string_view text) {
    text = trim(text);
    // Braces are optional: a 38-character text in braces is cut to its 36 inner characters.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
        return std::nullopt;
    }
    std::array<uint8_t, 16> raw{};  // in text order
    size_t n = 0;
    // Each step reads two hex digits and skips the second with the extra increment; every pair
    // starts at an even offset from the dash before it, so no pair straddles a dash.
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) continue;
        int hi = hexDigit(text[i]);
        int lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        raw[n++] = static_cast<uint8_t>(hi * 16 + lo);
        ++i;
    }
    Guid g;
    // The first three groups are stored with their bytes reversed and the last eight bytes in text
    // order: a text beginning 00112233-4455-6677 stores 33 22 11 00 55 44 77 66.
    static constexpr int kOrder[] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < 16; ++i) g.bytes[i] = raw[kOrder[i]];
    return g;
}

std::optional<Bytes> parseHex(std::string_view text) {
    // No trimming, prefix or separators: an odd length is refused and an empty text gives no
    // bytes.
    if (text.size() % 2 != 0) return std::nullopt;
    Bytes out(text.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int hi = hexDigit(text[2 * i]);
        int lo = hexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return out;
}

std::optional<Decimal> parseDecimal(std::string_view text, uint8_t precision, uint8_t scale) {
    const auto parts = splitDecimalText(text);
    if (!parts) return std::nullopt;
    const bool negative = parts->negative;
    std::string_view whole = parts->whole;
    const std::string_view fraction = parts->fraction;
    while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
    // At most 38 digits, which fit in 128 bits since 10^38 is below 2^128; the whole digits are
    // held against precision less scale before any counting.
    if (precision > 38 || scale > precision || whole.size() + scale > precision) return std::nullopt;
    __extension__ using Magnitude = unsigned __int128;
    Magnitude m = 0;
    for (char c : whole) m = m * 10 + static_cast<unsigned>(c - '0');
    for (size_t i = 0; i < scale; ++i) m = m * 10 + (i < fraction.size() ? static_cast<unsigned>(fraction[i] - '0') : 0u);
    // Digits past the scale round half to even, exactly; rounding up may
    // make one digit more than the precision allows (9.99 to 10.0).
    if (fraction.size() > scale) {
        const int first = fraction[scale] - '0';
        const bool restNonZero = fraction.find_first_not_of('0', scale + 1u) != std::string_view::npos;
        if (first > 5 || (first == 5 && (restNonZero || m % 2 == 1))) ++m;
    }
    Magnitude limit = 1;
    for (size_t i = 0; i < precision; ++i) limit *= 10;
    // Example: precision 3, scale 2 and "9.995" count 999, round up to 1000 and are refused
    // because 1000 reaches 10^3.
    if (m >= limit) return std::nullopt;
    Decimal d;
    // A value that rounds to zero is never negative, so "-0.001" at scale 2 is plain zero.
    d.negative = negative && m != 0;
    d.high = static_cast<uint64_t>(m >> 64);
    d.low = static_cast<uint64_t>(m);
    d.precision = precision;
    d.scale = scale;
    return d;
}

}  // namespace jet::wr
