/*
 * Formats value parts as text. kindName gives each kind's name. decimalText renders a Decimal's
 * 128-bit magnitude by repeated long division, then places the point by scale. guidText prints a
 * GUID in braces, with its first three groups byte-reversed. Date/time values count days from
 * 1899-12-30 with the time as the fraction. They are converted through a 1970-based civil calendar
 * and written as year-month-day hour:minute:second.
 */
#include "jet/value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "read/number_text.h"

namespace jet {

const char* kindName(Value::Kind kind) {
    switch (kind) {
        case Value::Kind::Null: return "Null";
        case Value::Kind::Boolean: return "Boolean";
        case Value::Kind::Byte: return "Byte";
        case Value::Kind::Integer: return "Integer";
        case Value::Kind::Long: return "Long";
        case Value::Kind::Currency: return "Currency";
        case Value::Kind::Single: return "Single";
        case Value::Kind::Double: return "Double";
        case Value::Kind::DateTime: return "Date/Time";
        case Value::Kind::Text: return "Text";
        case Value::Kind::Binary: return "Binary";
        case Value::Kind::Guid: return "GUID";
        case Value::Kind::Decimal: return "Decimal";
    }
    // Reached only for a value outside the enumerators, since every listed kind returns inside the
    // switch.
    return "unknown";
}

std::string decimalText(const Decimal& value) {
    // Long division of the four 32-bit words by 10, most significant first.
    uint32_t words[4] = {static_cast<uint32_t>(value.high >> 32),
                         static_cast<uint32_t>(value.high),
                         static_cast<uint32_t>(value.low >> 32), static_cast<uint32_t>(value.low)};
    std::string digits;
    // Each pass divides the whole 128-bit number by 10 and yields its lowest digit, so digits
    // collect in reverse.
    while (words[0] != 0 || words[1] != 0 || words[2] != 0 || words[3] != 0) {
        uint64_t remainder = 0;
        for (auto& word : words) {
            uint64_t current = (remainder << 32) | word;
            word = static_cast<uint32_t>(current / 10);
            remainder = current % 10;
        }
        digits.push_back(static_cast<char>('0' + remainder));
    }
    bool zero = digits.empty();
    // Pads so at least one digit precedes the point. Example: magnitude 5 with scale 3 becomes
    // "5000", reversed to "0005", then "0.005". Magnitude 12345 with scale 2 gives "123.45".
    while (digits.size() <= value.scale) {
        digits.push_back('0');
    }
    std::reverse(digits.begin(), digits.end());
    if (value.scale > 0) {
        digits.insert(digits.end() - value.scale, '.');
    }
    // A zero magnitude never gets a minus sign, even when negative is set.
    return (value.negative && !zero ? "-" : "") + digits;
}

std::string guidText(const Guid& value) {
    const auto& b = value.bytes;
    char text[40];
    // The first three groups print their bytes in reverse order, the last eight bytes in storage
    // order. The 38 characters plus terminator fit in the 40-byte buffer.
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3],
                  b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

namespace {

// Proleptic Gregorian date of a day count from 1970-01-01.
void civilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    // Eras are 400-year blocks of 146097 days. Negative counts are floored rather than truncated,
    // so dayOfEra stays in 0..146096.
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    unsigned mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

// The digits of printf's %02u for the numbers below 100 that a date and
// time hold.
char tens(unsigned value) { return static_cast<char>('0' + value / 10); }
char ones(unsigned value) { return static_cast<char>('0' + value % 10); }

constexpr int64_t kDaysFrom1970To1899_12_30 = -25569;
constexpr double kLargestDay = 1e9;

}  // namespace

void appendDateTimeText(std::string& out, DateTime value) {
    double days = value.days;
    // NaN, infinities and counts beyond 1e9 days skip the calendar arithmetic, whose integer
    // conversions need a finite, bounded value, and go to appendGeneral.
    if (!std::isfinite(days) || std::fabs(days) > kLargestDay) {
        appendGeneral(out, days, 16);
        return;
    }
    // The whole part is the day, the fraction the time of that day, for
    // dates before 1899-12-30 too.
    double whole = std::trunc(days);
    // The time uses the fraction's magnitude. Example: -1.25 gives day -1 and 21600 seconds, which
    // is 1899-12-29 06:00:00. 1.5 gives 1899-12-31 12:00:00.
    auto seconds = static_cast<int64_t>(std::llround(std::fabs(days - whole) * 86400.0));
    auto day = static_cast<int64_t>(whole);
    // Rounding can reach a full day, as with 0.999999999, whose 86399.9999 seconds round to 86400.
    // That case moves to 00:00:00 of the next day.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1;
    }
    int64_t year = 0;
    unsigned month = 0;
    unsigned dayOfMonth = 0;
    civilFromDays(day + kDaysFrom1970To1899_12_30, year, month, dayOfMonth);
    // The year goes through appendZeroPadded with width 4. Month, day and time parts are always
    // below 100, so tens and ones give their two digits.
    appendZeroPadded(out, year, 4);
    auto hours = static_cast<unsigned>(seconds / 3600);
    auto minutes = static_cast<unsigned>(seconds / 60 % 60);
    auto secs = static_cast<unsigned>(seconds % 60);
    char rest[] = {'-', tens(month), ones(month),     '-', tens(dayOfMonth), ones(dayOfMonth),
                   ' ', tens(hours), ones(hours),     ':', tens(minutes),    ones(minutes),
                   ':', tens(secs),  ones(secs)};
    out.append(rest, sizeof rest);
}

std::string dateTimeText(DateTime value) {
    std::string text;
    appendDateTimeText(text, value);
    return text;
}

}  // namespace jet
