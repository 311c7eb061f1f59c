/*
 * Converts a Value to the kind a column stores, throwing UsageError through cannot when that is
 * not possible. convertForColumn switches on the column type and relies on local helpers: realFrom
 * gives any numeric, text or decimal value as a double, wholeFrom gives range-checked whole
 * numbers, and textFrom spells a value out. Where an exact parser exists, a text (and for currency
 * a decimal) is read with it first, so its digits are not rounded through a double, and only when
 * that fails does the value pass through a double. convertTextForColumn parses raw text straight
 * into the column's type and hands everything else to convertForColumn as a text value.
 */
#include "write/value_convert.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "jet/error.h"
#include "write/value_text.h"

namespace jet::wr {

namespace {

// Never returns, so a case in convertForColumn that ends in it cannot fall through to the next
// case; the message names the column, the value's kind and the column's type, plus the reason when
// one is given.
[[noreturn]] void cannot(const Column& column, const Value& value, const std::string& why = "") {
    throw UsageError("column " + column.name + ": cannot store a " + kindName(value.kind()) +
                      " value in a " + std::string(columnTypeName(column.type)) + " column" +
                      (why.empty() ? "" : ": " + why));
}

// Text, Decimal, Guid and Binary are not numeric here: realFrom parses the first two and refuses
// the others.
bool isNumeric(Value::Kind k) {
    using K = Value::Kind;
    return k == K::Boolean || k == K::Byte || k == K::Integer || k == K::Long || k == K::Currency ||
           k == K::Single || k == K::Double || k == K::DateTime;
}

// A numeric value as a double (True is -1, as in Basic).
double asReal(const Value& v) {
    using K = Value::Kind;
    switch (v.kind()) {
        case K::Boolean: return v.asBoolean() ? -1.0 : 0.0;
        case K::Byte: return v.asByte();
        case K::Integer: return v.asInteger();
        case K::Long: return v.asLong();
        // Currency holds units of 1/10000, so 12345 units give 1.2345.
        case K::Currency: return static_cast<double>(v.asCurrency().units) / 10000.0;
        case K::Single: return v.asSingle();
        case K::Double: return v.asDouble();
        case K::DateTime: return v.asDateTime().days;
        // Every caller checks isNumeric or the kind first, so this value is not reached through
        // them.
        default: return 0;
    }
}

// A text or decimal that does not read as a real number, and any Guid or Binary value, gives
// nothing, which callers turn into an error.
std::optional<double> realFrom(const Value& v) {
    if (isNumeric(v.kind())) return asReal(v);
    if (v.kind() == Value::Kind::Text) return parseReal(v.asText());
    if (v.kind() == Value::Kind::Decimal) return parseReal(decimalText(v.asDecimal()));
    return std::nullopt;
}

int64_t wholeFrom(const Column& column, const Value& v, int64_t low, int64_t high) {
    int64_t result = 0;
    using K = Value::Kind;
    // These kinds go through a double without loss, since each fits well inside its 53-bit
    // mantissa; True becomes -1.
    if (v.kind() == K::Byte || v.kind() == K::Integer || v.kind() == K::Long || v.kind() == K::Boolean) {
        result = static_cast<int64_t>(asReal(v));
    } else if (std::optional<int64_t> whole;
               v.kind() == K::Text && (whole = parseWholeNumber(v.asText()))) {
        result = *whole;
    } else {
        std::optional<double> real = realFrom(v);
        if (!real) cannot(column, v, "not a number");
        double rounded = std::nearbyint(*real);  // half to even
        // Checked on the double before the cast, because casting an out-of-range double to an
        // integer is undefined; the negated form refuses NaN too. Example: "2.5" rounds to 2 and
        // "3.5" to 4.
        if (!(rounded >= static_cast<double>(low) && rounded <= static_cast<double>(high))) {
            cannot(column, v, "out of range");
        }
        result = static_cast<int64_t>(rounded);
    }
    // The exact paths above still need this check: a Long of 300 or the text "300" for a Byte
    // column is refused here.
    if (result < low || result > high) cannot(column, v, "out of range");
    return result;
}

// Units of 1/10000, rounded half to even; refused outside the 64-bit range.
Currency currencyFromReal(const Column& column, const Value& value, double real) {
    // Example: 1.23456 becomes 12345.6 units and rounds to 12346.
    const double units = std::nearbyint(real * 10000.0);
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // The upper bound 2^63 is excluded because INT64_MAX is not representable as a double, so 2^63
    // is the first double past the range.
    if (!(units >= -kTwoTo63 && units < kTwoTo63)) cannot(column, value, "out of range");
    return Currency{static_cast<int64_t>(units)};
}

// The nearest single; what rounds to the largest single is in range.
float singleFromReal(const Column& column, const Value& value, double real) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // Halfway between the largest single and the next power of two.
    const double limit = kMax + std::ldexp(1.0, 103);
    // At the limit or beyond, the float nearest the value would be infinity, so it is refused; the
    // negated comparison also refuses NaN.
    if (!(std::fabs(real) < limit)) cannot(column, value, "out of range");
    // Between the largest single and the limit the nearest float is the largest single, returned
    // directly because converting a double above the float range is undefined.
    if (std::fabs(real) > kMax) return real > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    return static_cast<float>(real);
}

// At most fifteen significant digits, so 0.1 prints as "0.1" rather than its full binary
// expansion; very large or small values get an exponent.
std::string realText(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

// A real number as plain decimal digits (no exponent), for decimal columns.
std::string printedExactly(double v) {
    // The buffer holds the widest double in fixed notation, over 300 whole digits plus sign, point
    // and fifteen decimals. Example: 0.1 prints as "0.100000000000000", which parseDecimal then
    // rounds to the column's scale.
    char text[400];
    std::snprintf(text, sizeof text, "%.15f", v);
    return text;
}

std::string textFrom(const Value& v) {
    using K = Value::Kind;
    switch (v.kind()) {
        case K::Text: return v.asText();
        case K::Boolean: return v.asBoolean() ? "True" : "False";
        case K::Byte: return std::to_string(v.asByte());
        case K::Integer: return std::to_string(v.asInteger());
        case K::Long: return std::to_string(v.asLong());
        // Currency prints like a real number: 12345 units give "1.2345".
        case K::Currency: return realText(asReal(v));
        case K::Single: {
            char text[40];
            // Seven significant digits for a single, so 0.1f prints as "0.1" without the noise its
            // widening to double adds.
            std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v.asSingle()));
            return text;
        }
        case K::Double: return realText(v.asDouble());
        case K::DateTime: return dateTimeText(v.asDateTime());
        case K::Guid: return guidText(v.asGuid());
        case K::Decimal: return decimalText(v.asDecimal());
        default: return {};
    }
}

}  // namespace

Value convertForColumn(const Column& column, const Value& value) {
    // A null fits any column and is returned unchanged, before the column type is looked at.
    if (value.isNull()) return value;
    using K = Value::Kind;
    switch (column.type) {
        case ColumnType::Boolean:
            // Only these six words, compared after ASCII lower-casing, so "TRUE" and "Yes" count;
            // any other text falls through to being read as a number.
            if (value.kind() == K::Text) {
                std::string t = value.asText();
                for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (t == "true" || t == "yes" || t == "on") return Value::boolean(true);
                if (t == "false" || t == "no" || t == "off") return Value::boolean(false);
            }
            // Any nonzero number is true, so "0" is false and "-1" or "2" true; a text that is
            // neither one of the words nor a number is refused.
            if (std::optional<double> real = realFrom(value)) return Value::boolean(*real != 0);
            cannot(column, value);
        // wholeFrom has already range-checked the value, so this narrowing cast and the two below
        // cannot wrap.
        case ColumnType::Byte: return Value::byte(static_cast<uint8_t>(wholeFrom(column, value, 0, 255)));
        case ColumnType::Integer:
            return Value::integer(static_cast<int16_t>(wholeFrom(column, value, INT16_MIN, INT16_MAX)));
        case ColumnType::Long:
            return Value::longInteger(static_cast<int32_t>(wholeFrom(column, value, INT32_MIN, INT32_MAX)));
        case ColumnType::Currency: {
            if (value.kind() == K::Currency) return value;
            if (value.kind() == K::Text || value.kind() == K::Decimal) {
                // Exactly, from the digits.
                const std::string text = value.kind() == K::Text ? value.asText() : decimalText(value.asDecimal());
                if (auto c = parseCurrency(text)) return Value::currency(*c);
                // A plain decimal that parseCurrency still refused has more than fifteen whole
                // digits or lies past the 64-bit range; other texts, such as "1e3", are tried as
                // reals below.
                if (isDecimalText(text)) cannot(column, value, "out of range");
            }
            std::optional<double> real = realFrom(value);
            if (!real) cannot(column, value, "not a currency amount");
            return Value::currency(currencyFromReal(column, value, *real));
        }
        case ColumnType::Single: {
            if (value.kind() == K::Single) return value;
            if (value.kind() == K::Text) {
                // Parsing straight to float avoids rounding twice, once to double and again to
                // float.
                if (auto single = parseSingle(value.asText())) return Value::single(*single);
            }
            std::optional<double> real = realFrom(value);
            if (!real) cannot(column, value, "not a number");
            return Value::single(singleFromReal(column, value, *real));
        }
        case ColumnType::Double: {
            std::optional<double> real = realFrom(value);
            if (!real) cannot(column, value, "not a number");
            return Value::real(*real);
        }
        case ColumnType::DateTime: {
            if (value.kind() == K::DateTime) return value;
            if (value.kind() == K::Text) {
                if (auto d = parseDateTime(value.asText())) return Value::dateTime(*d);
                // A text must be exactly a date, or a date and time, in this form; no other
                // layouts are tried.
                cannot(column, value, "not a date as YYYY-MM-DD HH:MM:SS");
            }
            // A number becomes the DateTime's days as it is, so 1.5 is noon of day 1 and True
            // gives -1.
            if (isNumeric(value.kind())) return Value::dateTime(DateTime{asReal(value)});
            cannot(column, value);
        }
        case ColumnType::Text:
        case ColumnType::Memo:
            if (value.kind() == K::Binary) cannot(column, value);
            return Value::text(textFrom(value));
        case ColumnType::Binary:
        case ColumnType::Ole:
            if (value.kind() == K::Binary) return value;
            if (value.kind() == K::Guid) {
                // The GUID's sixteen bytes go in their stored order, not their text order.
                return Value::binary(Bytes(value.asGuid().bytes.begin(), value.asGuid().bytes.end()));
            }
            cannot(column, value);
        case ColumnType::Guid:
            if (value.kind() == K::Guid) return value;
            if (value.kind() == K::Text) {
                if (auto g = parseGuid(value.asText())) return Value::guid(*g);
            }
            cannot(column, value, "not a GUID");
        case ColumnType::Numeric: {
            std::string text;
            if (value.kind() == K::Decimal) {
                text = decimalText(value.asDecimal());
            } else if (value.kind() == K::Text) {
                text = value.asText();
            } else if (value.kind() == K::Single || value.kind() == K::Double) {
                // Reals are printed in fixed notation because parseDecimal reads no exponent.
                text = printedExactly(asReal(value));
            } else if (isNumeric(value.kind())) {
                // Other numeric kinds use their ordinary text; a Guid or Binary value leaves the
                // text empty, which is refused below as not a number.
                text = textFrom(value);
            }
            if (auto d = parseDecimal(text, column.precision, column.scale)) return Value::decimal(*d);
            if (!isDecimalText(text)) cannot(column, value, "not a number");
            // Reaching here, the text has the form of a decimal yet was refused, which for a valid
            // column means too many whole digits or rounding to the scale carried past the
            // precision.
            cannot(column, value, "out of range: more than " + std::to_string(column.precision) +
                                      " digits with " + std::to_string(column.scale) + " after the point");
        }
        default: cannot(column, value, "this engine does not write that column type");
    }
}

Value convertTextForColumn(const Column& column, std::string_view text) {
    // A whole number outside [low, high] gives nothing, so the switch falls through to the general
    // conversion, which reports it as out of range.
    auto whole = [&](int64_t low, int64_t high) {
        std::optional<int64_t> v = parseWholeNumber(text);
        return v && *v >= low && *v <= high ? v : std::nullopt;
    };
    switch (column.type) {
        case ColumnType::Byte:
            if (auto v = whole(0, 255)) return Value::byte(static_cast<uint8_t>(*v));
            break;
        case ColumnType::Integer:
            if (auto v = whole(INT16_MIN, INT16_MAX)) return Value::integer(static_cast<int16_t>(*v));
            break;
        case ColumnType::Long:
            if (auto v = whole(INT32_MIN, INT32_MAX)) return Value::longInteger(static_cast<int32_t>(*v));
            break;
        case ColumnType::Currency:
            if (auto c = parseCurrency(text)) return Value::currency(*c);
            break;
        case ColumnType::Single:
            if (auto r = parseSingle(text)) return Value::single(*r);
            break;
        case ColumnType::Double:
            if (auto r = parseReal(text)) return Value::real(*r);
            break;
        case ColumnType::DateTime:
            if (auto d = parseDateTime(text)) return Value::dateTime(*d);
            break;
        // Boolean, text, GUID, binary and decimal columns always go the general way; for the
        // others so does a text that did not parse, such as "2.5" for a Long column, which
        // convertForColumn then rounds to 2.
        default: break;
    }
    // Everything else, and the errors, as for any text value.
    return convertForColumn(column, Value::text(std::string(text)));
}

}  // namespace jet::wr
