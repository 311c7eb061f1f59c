/*
 * Turns a database value into display text. Dates become month/day/year with a 12-hour time,
 * numbers take a general form, and null and binary values become empty text. The date path reads
 * the engine's ISO text back by fixed character positions.
 */
#include "shiftwell/migration/order_date_text.h"


#include <charconv>

namespace shiftwell::migration {
namespace {

// printf's %.<precision>g.
std::string generalText(double value, int precision) {
    // 64 characters hold any general-format double at these precisions.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general,
                                   precision).ptr;
    return std::string(text, end);
}

int digits(const std::string& text, std::size_t at, std::size_t count) {
    int value = 0;
    // No digit check is made. The caller checks only the separators and length before reading
    // these positions.
    for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

void appendTwoDigits(std::string& out, int value) {
    // Correct only for values 0 to 99.
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

// From the engine's "YYYY-MM-DD HH:MM:SS" (rounded to the second).
std::string shortDateText(jet::DateTime when) {
    const std::string iso = jet::dateTimeText(when);
    // Text not in the 19-character layout is returned as the engine gave it.
    if (iso.size() != 19 || iso[4] != '-' || iso[7] != '-' || iso[13] != ':') {
        return iso;  // outside the dates the calendar holds
    }
    const int hour = digits(iso, 11, 2);
    const int minute = digits(iso, 14, 2);
    const int second = digits(iso, 17, 2);
    // Month and day lose their leading zero: "03" and "05" become "3/5/".
    std::string text = std::to_string(digits(iso, 5, 2)) + '/' + std::to_string(digits(iso, 8, 2)) +
                       '/' + iso.substr(0, 4);
    // A value exactly at midnight shows the date alone.
    if (hour == 0 && minute == 0 && second == 0) return text;
    text += ' ';
    // Hour 0 shows as 12 AM and hour 12 as 12 PM. For example, 14:07:09 becomes "2:07:09 PM".
    text += std::to_string(hour % 12 == 0 ? 12 : hour % 12);
    text += ':';
    appendTwoDigits(text, minute);
    text += ':';
    appendTwoDigits(text, second);
    text += hour < 12 ? " AM" : " PM";
    return text;
}

}  // namespace

std::string orderDateText(const jet::Value& value) {
    using Kind = jet::Value::Kind;
    switch (value.kind()) {
        case Kind::Null:
            return {};
        case Kind::DateTime:
            return shortDateText(value.asDateTime());
        case Kind::Text:
            return value.asText();
        case Kind::Boolean:
            return value.asBoolean() ? "True" : "False";
        case Kind::Byte:
            return std::to_string(value.asByte());
        case Kind::Integer:
            return std::to_string(value.asInteger());
        case Kind::Long:
            return std::to_string(value.asLong());
        case Kind::Single:
            return generalText(value.asSingle(), 7);
        case Kind::Double:
            return generalText(value.asDouble(), 15);
        case Kind::Currency:
            // Currency is stored in ten-thousandths: 123450 units print as "12.345".
            return generalText(static_cast<double>(value.asCurrency().units) / 10000.0, 15);
        case Kind::Guid:
            return jet::guidText(value.asGuid());
        case Kind::Decimal:
            return jet::decimalText(value.asDecimal());
        case Kind::Binary:
            return {};
    }
    // Reached only for a kind outside the enumerators listed.
    return {};
}

}  // namespace shiftwell::migration
