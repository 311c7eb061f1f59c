#include "shiftwell/migration/order_date_text.h"

#include <cstdio>

#include "jet/number_text.h"

namespace shiftwell::migration {
namespace {

// From the engine's "YYYY-MM-DD HH:MM:SS" (rounded to the second).
std::string shortDateText(jet::DateTime when) {
    const std::string iso = jet::dateTimeText(when);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(iso.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute,
                    &second) != 6) {
        return iso;  // outside the dates the calendar holds
    }
    std::string text = std::to_string(month) + "/" + std::to_string(day) + "/" +
                       std::to_string(year);
    if (hour == 0 && minute == 0 && second == 0) return text;
    char time[32];
    std::snprintf(time, sizeof time, " %d:%02d:%02d %s", hour % 12 == 0 ? 12 : hour % 12, minute,
                  second, hour < 12 ? "AM" : "PM");
    return text + time;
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
        case Kind::Single: {
            std::string text;
            jet::appendGeneral(text, value.asSingle(), 7);
            return text;
        }
        case Kind::Double: {
            std::string text;
            jet::appendGeneral(text, value.asDouble(), 15);
            return text;
        }
        case Kind::Currency: {
            std::string text;
            jet::appendGeneral(text, static_cast<double>(value.asCurrency().units) / 10000.0, 15);
            return text;
        }
        case Kind::Guid:
            return jet::guidText(value.asGuid());
        case Kind::Decimal:
            return jet::decimalText(value.asDecimal());
        case Kind::Binary:
            return {};
    }
    return {};
}

}  // namespace shiftwell::migration
