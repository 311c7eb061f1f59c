// Reading values from their plain texts (the forms the CSV export writes):
// whole numbers, currency with up to four decimals, real numbers, dates
// "YYYY-MM-DD HH:MM:SS", GUIDs and hex bytes. Each returns nothing when
// the text is not of that form or out of range.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "jet/value.h"

namespace jet::wr {

std::optional<int64_t> parseWholeNumber(std::string_view text);
// Digits past the fourth decimal round half to even. Refuses what lies
// outside -922337203685477.5808 to 922337203685477.5807.
std::optional<Currency> parseCurrency(std::string_view text);
// Whether the text is a decimal number ("-12.50", "+.5", "7.").
bool isDecimalText(std::string_view text);
std::optional<double> parseReal(std::string_view text);
// A single read directly (rounded once, to the nearest single): what
// rounds to the largest single is in range.
std::optional<float> parseSingle(std::string_view text);
// "YYYY-MM-DD", optionally followed by " HH:MM:SS".
std::optional<DateTime> parseDateTime(std::string_view text);
// With or without braces; Data1 to Data3 are stored little-endian.
std::optional<Guid> parseGuid(std::string_view text);
std::optional<Bytes> parseHex(std::string_view text);
// A decimal number stored with that scale, digits past it rounded half to
// even; nothing when it is not a number or has, so rounded, more than
// precision digits in all (isDecimalText tells the two apart).
std::optional<Decimal> parseDecimal(std::string_view text, uint8_t precision, uint8_t scale);

}  // namespace jet::wr
